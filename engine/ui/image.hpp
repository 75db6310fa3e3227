#pragma once

#include "engine/ui/graphic.hpp"
#include "engine/ui/sprite.hpp"

namespace engine {

// A sprite (or a plain rectangle when it has none) tinted with `color`.
class Image : public Graphic {
 public:
  enum class Type { Simple, Sliced, Filled };

  Sprite sprite;
  Type type = Type::Simple;
  float fillAmount = 1;  // Filled: the part shown, left to right
  bool preserveAspect = false;

  Kind kind() const override { return Kind::Image; }
};

}  // namespace engine
