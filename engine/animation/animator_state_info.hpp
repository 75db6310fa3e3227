#pragma once

#include <string>
#include <string_view>

namespace engine {

// Where a layer of an animator is: its state and how far into it.
struct AnimatorStateInfo {
  std::string name;
  float length = 0;          // seconds at speed 1
  float normalizedTime = 0;  // 0 at the start, 1 at the end of one pass; loops keep counting
  bool loop = false;

  bool IsName(std::string_view stateName) const { return !name.empty() && name == stateName; }
};

}  // namespace engine
