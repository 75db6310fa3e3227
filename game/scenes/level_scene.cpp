#include "game/scenes/level_scene.hpp"

namespace game {

// Its objects join as the screens of this scene are written.
void BuildLevelScene() {}

}  // namespace game
