#pragma once

#include <string>

namespace engine {

// A sound, referenced by name ("coin", "gallop", "menu_music"...). The audio output turns the name
// into samples (the window's output synthesises them); `length` in seconds is what the engine uses
// to know when a non-looping sound has finished, so it must match what the output plays.
struct AudioClip {
  std::string name;
  float length = 1.0f;

  AudioClip() = default;
  AudioClip(std::string n, float len = 1.0f) : name(std::move(n)), length(len) {}
  bool empty() const { return name.empty(); }
  bool operator==(const AudioClip&) const = default;
};

}  // namespace engine
