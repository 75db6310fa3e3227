#pragma once

namespace engine {
class Text;
}

namespace game {

class LevelManager;
class MyPlayerController;
struct RaceGauge;

// What the level's goal writes to.
struct LevelHud {
  engine::Text* title = nullptr;     // "Level 3: Against the clock"
  engine::Text* progress = nullptr;  // the goal's count
};

// The level's screen over the race controls: the title and the goal's count, the clock, the Jump
// button, and the panels of the level manager (instruction, pause, complete, final, failed,
// loading), wired to it. The gauge's Leave button becomes Pause.
LevelHud BuildLevelHud(LevelManager& manager, MyPlayerController& player, const RaceGauge& gauge);

}  // namespace game
