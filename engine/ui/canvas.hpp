#pragma once

#include "engine/core/component.hpp"
#include "engine/math/vector2.hpp"
#include "engine/ui/rect.hpp"

namespace engine {

// The root of a UI: an overlay over the whole screen, laid out in its reference resolution
// (1280×720 landscape) and scaled uniformly to the screen (letterboxed when the aspect differs).
// Canvases draw in order of sortingOrder (then creation), later ones on top; within a canvas the
// elements draw depth first in sibling order, children over their parent. Only canvases that are
// not inside another canvas count as roots; a canvas inside one is laid out as a plain rectangle
// filling its parent.
class Canvas : public Component {
 public:
  Vector2 referenceResolution{1280, 720};
  int sortingOrder = 0;

  Rect rect() const { return {0, 0, referenceResolution.x, referenceResolution.y}; }
  bool isRootCanvas() const;

  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class UiSystem;
  uint64_t serial_ = 0;  // creation order among canvases, for equal sorting orders
};

}  // namespace engine
