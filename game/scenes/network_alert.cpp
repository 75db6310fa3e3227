/*
 * Builds the canvas that reports a missing connection, as a child of the connection object, and
 * wires it to the watchdog. Each button click calls straight into the watchdog; nothing here
 * decides what happens next. The canvas holds two boxes in a fixed order, the alert and then the
 * waiting indicator, and it is stored in the watchdog as well as returned.
 */
#include "game/scenes/network_alert.hpp"

#include <string>

#include "engine/core/game_object.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/text.hpp"
#include "game/core/network_conn_msg.hpp"
#include "game/scenes/scene_layout.hpp"

namespace game {

namespace {

using engine::Color;
using engine::GameObject;
using layout::Placed;
using layout::Stretched;

constexpr Color kDim = Color::FromBytes(0, 0, 0, 170);
constexpr Color kPanel = Color::FromBytes(24, 72, 42);  // apart from the dimmed screen around it
constexpr Color kButton = Color::FromBytes(240, 190, 60);
constexpr Color kButtonText = Color::FromBytes(40, 28, 8);
constexpr Color kLight = Color::FromBytes(240, 230, 200);
// Over every scene's own canvases and overlays.
constexpr int kAlertSortingOrder = 1000;

// Takes any callable and registers it under `owner`; the callers below pass the watchdog both as
// owner and as the captured pointer. The fixed width of 220 sets the spacing: offsets 240 apart
// leave a gap of 20 between neighbours.
template <class Action>
void AddButton(const char* name, GameObject* parent, const char* label, engine::Vector2 offset,
               const engine::Component* owner, Action action) {
  GameObject* o = Placed(name, parent, {220, 68}, offset);
  layout::AddButtonFace(o, kButton);
  auto* button = o->AddComponent<engine::Button>();
  layout::DimWhenDisabled(button, layout::kDimForDarkLabel);
  button->onClick.AddListener(owner, action);
  layout::AddText(Stretched("Text", o), label, 28, kButtonText, engine::TextAnchor::MiddleCenter,
                  engine::FontStyle::Bold);
}

}  // namespace

GameObject* BuildNetworkAlert(GameObject* connectionObject, NetworkConnMsg* watchdog) {
  GameObject* canvasObj = Stretched("NetworkCanvas", connectionObject);
  canvasObj->AddComponent<engine::Canvas>()->sortingOrder = kAlertSortingOrder;
  canvasObj->AddComponent<engine::Image>()->color = kDim;  // nothing under the alert takes clicks

  GameObject* alert = Placed("NetworkAlert", canvasObj, {760, 390}, {0, 0});
  // First child: the message.
  layout::AddText(Placed("AlertText", alert, {700, 60}, {0, -125}), NetworkConnMsg::kNotConnected, 34, Color::white(),
                  engine::TextAnchor::MiddleCenter, engine::FontStyle::Bold);
  layout::AddPanel(alert, kPanel);
  layout::AddText(Placed("AlertHint", alert, {700, 40}, {0, -70}),
                  "Retry, or ride offline: training or the level mode.", 24, kLight);
  // Offsets run from the box's centre with y growing downwards, so the row at 45 covers 11 to 79
  // and Levels at 135 covers 101 to 169, inside the lower half of 195.
  AddButton("AlertRetryButton", alert, "Retry", {-240, 45}, watchdog, [watchdog] { watchdog->TryConnected(); });
  AddButton("AlertOfflineButton", alert, "Play offline", {0, 45}, watchdog,
            [watchdog] { watchdog->OfflineModeTraning(); });
  // Offline: the level mode as well as a training ride.
  AddButton("AlertLevelsButton", alert, "Levels", {0, 135}, watchdog, [watchdog] { watchdog->OfflineLevels(); });
  AddButton("AlertQuitButton", alert, "Quit", {240, 45}, watchdog, [watchdog] { watchdog->Quit(); });

  // Second child: the waiting indicator.
  GameObject* loading = Placed("NetworkLoading", canvasObj, {700, 90}, {0, 0});
  layout::AddPanel(loading, kPanel);
  layout::AddText(Stretched("Text", loading), "Connecting...", 36, Color::white(), engine::TextAnchor::MiddleCenter,
                  engine::FontStyle::Bold);

  // Both boxes are switched off as well as the canvas, so activating the canvas alone shows just
  // the dimmed screen; the wanted box has to be activated too.
  loading->SetActive(false);
  alert->SetActive(false);
  canvasObj->SetActive(false);
  watchdog->CanvasObj = canvasObj;
  return canvasObj;
}

}  // namespace game
