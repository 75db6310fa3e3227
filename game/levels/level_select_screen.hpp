#pragma once

namespace engine {
class GameObject;
}

namespace game {

class LevelSelect;

// The level selection under `canvas` (a full-screen UI object): a button per level with its
// number and name, locked ones marked, Back and Quit, and the loading screen with its bar.
LevelSelect* BuildLevelSelect(engine::GameObject& canvas);

}  // namespace game
