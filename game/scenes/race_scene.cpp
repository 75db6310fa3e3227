#include "game/scenes/race_scene.hpp"

namespace game {

// Its objects join as the screens of this scene are written.
void BuildRaceScene() {}

}  // namespace game
