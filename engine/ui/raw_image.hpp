#pragma once

#include "engine/graphics/texture.hpp"
#include "engine/ui/graphic.hpp"
#include "engine/ui/rect.hpp"

namespace engine {

// A texture drawn over the element's rectangle (a downloaded picture); nothing without a texture.
class RawImage : public Graphic {
 public:
  TexturePtr texture;
  Rect uvRect{0, 0, 1, 1};  // part of the texture shown, (0, 0) its top-left

  Kind kind() const override { return Kind::RawImage; }
};

}  // namespace engine
