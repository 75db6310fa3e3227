#pragma once

#include <string>

#include "engine/graphics/texture.hpp"

namespace engine {

// A picture for an Image: either one of the renderer's named sprites ("star", "cup", "panel_rounded",
// "button", ...) or a texture (a downloaded picture). An empty sprite draws a plain rectangle.
struct Sprite {
  std::string name;
  TexturePtr texture;

  Sprite() = default;
  Sprite(std::string spriteName) : name(std::move(spriteName)) {}
  Sprite(const char* spriteName) : name(spriteName) {}
  // A sprite of the whole texture (pivot at its centre).
  static Sprite Create(TexturePtr tex, std::string spriteName = {}) {
    Sprite s(std::move(spriteName));
    s.texture = std::move(tex);
    return s;
  }
  bool empty() const { return name.empty() && !texture; }
  bool operator==(const Sprite& o) const { return name == o.name && texture == o.texture; }
};

}  // namespace engine
