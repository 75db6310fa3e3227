#pragma once

#include <cstdint>

namespace engine {

// Static access to the time of the world current on this thread.
struct Time {
  static float time();       // game time (scaled), seconds
  static float deltaTime();  // this frame's game time, or the fixed step inside FixedUpdate
  static float unscaledTime();
  static float unscaledDeltaTime();
  static float realtimeSinceStartup();
  static float fixedDeltaTime();  // 0.02 s
  static float fixedTime();
  static float timeScale();
  static void SetTimeScale(float scale);  // 0 stops game time and everything that waits on it
  static uint64_t frameCount();
};

}  // namespace engine
