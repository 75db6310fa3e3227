/*
 * Builds the daily-reward popup under the given canvas and ties it to an sdate component that it
 * adds to the menu controller's object. The Collect button and the back key both call closs() on
 * that component, so either way out takes the same path. The popup ends up inactive and is handed
 * over through dcoins.
 */
#include "game/scenes/daily_reward_popup.hpp"

#include "engine/core/game_object.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/text.hpp"
#include "game/menus/sdate.hpp"
#include "game/scenes/scene_layout.hpp"
#include "game/screens/back_key.hpp"

namespace game {

using engine::Color;
using engine::GameObject;
using layout::AddPanel;
using layout::AddText;
using layout::Placed;
using layout::Stretched;

void BuildDailyReward(GameObject& menuControllerObject, GameObject& canvas) {
  auto* check = menuControllerObject.AddComponent<sdate>();

  GameObject* popup = Stretched("dcoins", &canvas);
  // Alpha 170 of 255 is about two thirds, so the screen behind stays faintly visible.
  popup->AddComponent<engine::Image>()->color = Color::FromBytes(0, 0, 0, 170);
  // The message is the first child of the popup's first child.
  GameObject* box = Placed("Box", popup, {640, 340}, {0, 0});
  AddPanel(box, Color::FromBytes(12, 40, 22));
  AddText(Placed("Message", box, {600, 60}, {0, 10}), sdate::RewardText(), 36, Color::white(),
          engine::TextAnchor::MiddleCenter, engine::FontStyle::Bold);
  // Added after Message, though placed at y -120 against 10, so that Message stays the first
  // child.
  AddText(Placed("Title", box, {600, 50}, {0, -120}), "Daily reward", 30, Color::FromBytes(240, 230, 200));
  auto* coin = Placed("Coin", box, {84, 84}, {0, -55})->AddComponent<engine::Image>();
  coin->sprite = "coin";
  coin->color = Color::FromBytes(255, 206, 64);
  // The picture is decoration and takes no pointer hits.
  coin->raycastTarget = false;

  GameObject* button = Placed("ClossButton", box, {240, 72}, {0, 110});
  layout::AddButtonFace(button, Color::FromBytes(240, 190, 60));
  button->AddComponent<engine::Button>()->onClick.AddListener(check, [check] { check->closs(); });
  AddText(Stretched("Text", button), "Collect", 30, Color::FromBytes(40, 28, 8), engine::TextAnchor::MiddleCenter,
          engine::FontStyle::Bold);
  // Escape collects as well: the coins are never lost on the way back.
  popup->AddComponent<BackKey>()->onBack.AddListener(check, [check] { check->closs(); });
  popup->SetActive(false);
  check->dcoins = popup;
}

}  // namespace game
