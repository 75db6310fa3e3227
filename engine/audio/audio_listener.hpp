#pragma once

namespace engine {

// The world's ears: a global pause and volume over every audio source of the current world.
struct AudioListener {
  static bool pause();
  static void SetPause(bool paused);
  static float volume();
  static void SetVolume(float v);
};

}  // namespace engine
