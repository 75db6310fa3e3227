/*
 * Fills the world's build list with scene names and their build functions. An entry's position is
 * its build index, so the order must match SceneIndex: Level is third for index 2.
 */
#include "game/scenes/scene_list.hpp"

#include "engine/core/world.hpp"
#include "game/scenes/level_scene.hpp"
#include "game/scenes/login_scene.hpp"
#include "game/scenes/main_menu_scene.hpp"
#include "game/scenes/race_scene.hpp"
#include "game/scenes/splash_scene.hpp"

namespace game {

void RegisterScenes(engine::World& world) {
  world.scenes().SetBuildList({
      {"Splash", BuildSplashScene},
      {"Login", BuildLoginScene},
      {"Level", BuildLevelScene},
      {"MainMenu_horse", BuildMainMenuScene},
      {"Race", BuildRaceScene},
  });
}

}  // namespace game
