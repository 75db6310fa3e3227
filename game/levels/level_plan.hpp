#pragma once

#include <string>
#include <vector>

#include "game/levels/level_goal.hpp"

namespace game {

// The levels of the level mode, easiest first: what each asks, its clock and its instruction.
struct LevelPlan {
  std::string title;
  LevelGoal::Kind kind = LevelGoal::Kind::Flags;
  int objectives = 1;
  bool hurdlesOn = false;
  float seconds = 0;           // 0: no clock
  std::vector<float> flagsAt;  // metres along the lane from the start, for flag levels
  std::string instruction;

  static const std::vector<LevelPlan>& All();
};

}  // namespace game
