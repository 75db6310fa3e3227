#include "game/screens/race_keys.hpp"

#include "engine/input/input.hpp"
#include "engine/ui/button.hpp"
#include "game/race/my_player_controller.hpp"

namespace game {

void RaceKeys::Update() {
  MyPlayerController* c = controller.get();
  if (!c) return;
  if (engine::Input::GetKeyDown(engine::KeyCode::Space)) c->jump();
  // The key obeys the gauge as the button does: no hit while the needle is held.
  if (engine::Input::GetKeyDown(engine::KeyCode::Return) && !c->hiti)
    if (auto* b = c->hitBtn.get(); b && b->interactable) c->hit();
  if (engine::Input::GetKeyDown(engine::KeyCode::C)) c->ChangeCam();
}

}  // namespace game
