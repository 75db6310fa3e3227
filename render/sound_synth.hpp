#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace render {

// The game's sounds, made in code so the game ships without audio files. Each clip is mono float
// samples in -1..1 at the given rate. Clips whose name ends in "_music" or is "gallop" are made to
// loop seamlessly.
class SoundSynth {
 public:
  struct ClipInfo {
    const char* name;
    float seconds;
    bool loops;
    const char* what;
  };
  // Every clip: "gallop", "coin", "fanfare", "nitro", "tick", "click", "menu_music", "race_music".
  static const std::vector<ClipInfo>& Clips();
  static const ClipInfo* Find(std::string_view name);
  // The samples of a clip; empty for an unknown name.
  static std::vector<float> Make(std::string_view name, int sampleRate);
};

}  // namespace render
