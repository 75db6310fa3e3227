#pragma once

#include <cstdint>
#include <string>

#include "engine/core/ref.hpp"

namespace engine {
class GameObject;
}

namespace game {

// One level of the level mode, as the scene sets it up.
struct LevelData {
  engine::Ref<engine::GameObject> LevelObject;  // the level's content; shown when the level starts
  engine::Ref<engine::GameObject> SpawnPoint;   // where the player object starts
  int32_t Objective = 1;                        // objectives to complete
  bool isTimeBased = false;                     // the level has a countdown clock
  float LevelTime = 0;                          // the clock's start value, seconds
  std::string Instruction;                      // text of the instruction panel
};

}  // namespace game
