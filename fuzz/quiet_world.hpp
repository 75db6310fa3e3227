#pragma once
// A client world with a quiet log, current on the fuzzing thread for the whole run, for targets
// whose code logs through the world.
#include "engine/core/world.hpp"

inline engine::World& QuietWorld() {
  static engine::World world(engine::WorldOptions::Quiet());
  return world;
}
