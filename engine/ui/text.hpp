#pragma once

#include <string>

#include "engine/ui/graphic.hpp"

namespace engine {

enum class TextAnchor {
  UpperLeft,
  UpperCenter,
  UpperRight,
  MiddleLeft,
  MiddleCenter,
  MiddleRight,
  LowerLeft,
  LowerCenter,
  LowerRight
};

enum class FontStyle { Normal, Bold, Italic, BoldAndItalic };

// A text label, UTF-8, laid out by the renderer inside the element's rectangle (wrapped at its width,
// or cut short with an ellipsis).
class Text : public Graphic {
 public:
  std::string text;
  int fontSize = 14;  // canvas units
  TextAnchor alignment = TextAnchor::UpperLeft;
  FontStyle fontStyle = FontStyle::Normal;
  std::string font = "DejaVuSans";
  float lineSpacing = 1;
  // One line that ends in "…" where it would pass the rectangle's width, instead of wrapping.
  bool ellipsis = false;

  Text() {
    color = Color::FromBytes(50, 50, 50);
    raycastTarget = false;
  }
  Kind kind() const override { return Kind::Text; }
};

}  // namespace engine
