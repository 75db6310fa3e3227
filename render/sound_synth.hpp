#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace render {

// The game's sounds, made in code so the game ships without audio files: every clip of
// engine::SoundCatalog, as mono float samples in -1..1 at the given rate and exactly the
// catalogue's length. The looping ones repeat without a seam.
class SoundSynth {
 public:
  // The samples of a clip; empty for a name that is not in the catalogue.
  static std::vector<float> Make(std::string_view name, int sampleRate);
};

}  // namespace render
