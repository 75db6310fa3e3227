#pragma once

namespace engine {
class World;
}

namespace game {

// Build indices of the scenes. "Login" is also loaded by name (after every successful connect).
struct SceneIndex {
  static constexpr int Splash = 0;    // start-up splash; builds the connection object when there is none
  static constexpr int Login = 1;     // sign-in
  static constexpr int Level = 2;     // campaign level
  static constexpr int MainMenu = 3;  // "MainMenu_horse"
  static constexpr int Race = 4;
};

// Gives the world the game's build list.
void RegisterScenes(engine::World& world);

}  // namespace game
