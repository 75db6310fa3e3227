#pragma once

#include "engine/core/component.hpp"
#include "engine/math/color.hpp"
#include "engine/ui/rect.hpp"

namespace engine {

class RectTransform;

// Something drawn in the UI: a text, an image or a raw image. `raycastTarget` graphics catch the
// pointer (the topmost one under the pointer receives the press, and the nearest Selectable on it or
// above it handles it).
class Graphic : public Component {
 public:
  enum class Kind { Text, Image, RawImage };

  Color color = Color::white();
  bool raycastTarget = true;

  virtual Kind kind() const = 0;
  RectTransform* rectTransform() const;
  // The rectangle in canvas coordinates (a default 100×100 around the transform without a RectTransform).
  Rect rect() const;
};

}  // namespace engine
