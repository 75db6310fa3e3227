#pragma once

#include <array>
#include <string_view>

#include "engine/audio/audio_clip.hpp"

namespace engine {

// The game's sounds by name, with the length the window's synthesiser makes them (a clip's length
// tells the engine when a one-shot has ended, so it has to match). Headless they play silently.
struct SoundCatalog {
  struct Entry {
    std::string_view name;
    float seconds;
    bool loops;  // made to repeat without a seam
  };
  static constexpr std::array<Entry, 8> kClips = {{
      {"gallop", 0.5f, true},                  // hooves, one stride
      {"coin", 0.45f, false},                  // coins collected
      {"fanfare", 2.0f, false},                // the winner's fanfare
      {"nitro", 0.9f, false},                  // speed boost
      {"tick", 1.0f, true},                    // countdown, one tick a second
      {"click", 0.06f, false},                 // button click
      {"menu_music", 10.0f, true},             // main menu music (4 bars at 96 bpm)
      {"race_music", 16 * 60.0f / 132, true},  // race music (4 bars at 132 bpm)
  }};

  // The clip of that name with its length; an unknown name gets length 1 (and plays silently).
  static AudioClip Clip(std::string_view name) {
    for (const Entry& e : kClips)
      if (e.name == name) return AudioClip(std::string(name), e.seconds);
    return AudioClip(std::string(name), 1.0f);
  }
};

}  // namespace engine
