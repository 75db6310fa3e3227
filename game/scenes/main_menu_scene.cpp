#include "game/scenes/main_menu_scene.hpp"

namespace game {

// Its objects join as the screens of this scene are written.
void BuildMainMenuScene() {}

}  // namespace game
