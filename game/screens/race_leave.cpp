/*
 * Picks the way out of a race: training reloads the splash, a missing client, connection or room
 * loads the menu at once, and otherwise a leave request goes out while Update times the wait.
 */
#include "game/screens/race_leave.hpp"

#include "engine/core/time.hpp"
#include "engine/core/world.hpp"
#include "engine/platform/log.hpp"
#include "game/core/game_control.hpp"
#include "game/core/game_manager.hpp"
#include "game/core/server_client.hpp"
#include "game/rooms/room_manager.hpp"
#include "game/scenes/scene_list.hpp"

namespace game {

void RaceLeave::Leave() {
  // A repeated call while a request is pending neither sends another nor restarts the wait.
  if (leaving_) return;
  GameManager& gm = GameManager::Instance();
  if (gm.isTrainingMode) {
    gm.isTrainingMode = false;
    engine::World::Current().scenes().Load(SceneIndex::Splash);
    return;
  }
  ServerClient* client = GameControl::Client();
  if (!client || !client->Connected() || !RoomManager::CurrentRoom()) {
    engine::World::Current().scenes().Load(SceneIndex::MainMenu);
    return;
  }
  leaving_ = true;
  waited_ = 0;
  RoomManager::LeaveRoom();
}

void RaceLeave::Update() {
  if (!leaving_) return;
  // Unscaled time, so a paused game still reaches the time-out.
  waited_ += engine::Time::unscaledDeltaTime();
  if (waited_ < kAnswerTimeout) return;
  leaving_ = false;
  engine::LogWarning("no answer to the leave request; back to the menu");
  engine::World::Current().scenes().Load(SceneIndex::MainMenu);
}

}  // namespace game
