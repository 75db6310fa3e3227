#pragma once

namespace game {

// The level scene: the level selection, or the level chosen there (the race track with the
// player's horse alone, the level's goal, its clock and panels).
void BuildLevelScene();

}  // namespace game
