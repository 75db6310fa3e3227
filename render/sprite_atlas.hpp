#pragma once

#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "render/png_file.hpp"

namespace render {

// A named sprite drawn in code: its picture and, for sliced drawing, the width of the border that
// keeps its size (rounded corners) while the middle stretches.
struct ProceduralSprite {
  std::string name;
  Picture picture;
  int border = 0;  // pixels on every side
};

// The sprites the game ships without picture files (Names() lists them: "star", "star_empty",
// "cup", "panel_rounded", "button", "circle", "ring", "spinner", "checkmark", "cross", "arrow",
// "coin", "horse_icon", "sound_on", "sound_off", "music_on", "music_off", "white"). They are white
// (with grey detail) so an Image's colour tints them.
class SpriteAtlas {
 public:
  // The sprite of that name, made on first use; nullptr for a name that is not ours.
  const ProceduralSprite* Find(std::string_view name);
  static const std::vector<std::string>& Names();
  // Makes a sprite without caching it.
  static bool Make(std::string_view name, ProceduralSprite& out);

 private:
  std::deque<ProceduralSprite> made_;  // a deque: found sprites keep their address
};

}  // namespace render
