#include "game/scenes/race_scene.hpp"

#include "engine/core/game_object.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/text.hpp"
#include "game/rooms/room_manager.hpp"
#include "game/scenes/scene_layout.hpp"
#include "game/screens/back_key.hpp"
#include "game/screens/race_leave.hpp"

namespace game {

namespace {

using engine::Color;
using engine::GameObject;
using layout::Placed;
using layout::Stretched;

// Until the race itself is built, the scene says so and offers the way back.
void BuildLeaveBar() {
  GameObject* canvas = GameObject::Create("RaceCanvas");
  canvas->AddComponent<engine::Canvas>();
  Stretched("Background", canvas)->AddComponent<engine::Image>()->color = Color::FromBytes(22, 74, 40);
  auto* leave = canvas->AddComponent<RaceLeave>();
  layout::AddText(Placed("Title", canvas, {900, 100}, {0, -60}), "The race track is being built.", 44,
                  Color::white(), engine::TextAnchor::MiddleCenter, engine::FontStyle::Bold);
  layout::AddText(Placed("Hint", canvas, {900, 50}, {0, 10}), "Leave takes you back to the menu.", 28,
                  Color::FromBytes(240, 230, 200));
  GameObject* button = Placed("LeaveButton", canvas, {220, 72}, {140, 60}, {0, 0});
  layout::AddButtonFace(button, Color::FromBytes(240, 190, 60));
  auto* b = button->AddComponent<engine::Button>();
  layout::DimWhenDisabled(b, layout::kDimForDarkLabel);
  b->onClick.AddListener(leave, [leave] { leave->Leave(); });
  layout::AddText(Stretched("Text", button), "Leave", 30, Color::FromBytes(40, 28, 8),
                  engine::TextAnchor::MiddleCenter, engine::FontStyle::Bold);
  canvas->AddComponent<BackKey>()->onBack.AddListener(leave, [leave] { leave->Leave(); });
}

}  // namespace

void BuildRaceScene() {
  // Room traffic goes on in the race: members join and leave, the host changes. The roster comes
  // along from the menu on its own persistent object; this scene must not hold a roster of its own
  // (a second one would empty the list as it wakes).
  engine::GameObject::Create("RoomManager")->AddComponent<RoomManager>();
  BuildLeaveBar();
}

}  // namespace game
