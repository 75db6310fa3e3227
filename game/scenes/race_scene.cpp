#include "game/scenes/race_scene.hpp"

#include "engine/core/game_object.hpp"
#include "game/rooms/room_manager.hpp"

namespace game {

// Its objects join as the screens of this scene are written.
void BuildRaceScene() {
  // Room traffic goes on in the race: members join and leave, the host changes. The roster comes
  // along from the menu on its own persistent object; this scene must not hold a roster of its own
  // (a second one would empty the list as it wakes).
  engine::GameObject::Create("RoomManager")->AddComponent<RoomManager>();
}

}  // namespace game
