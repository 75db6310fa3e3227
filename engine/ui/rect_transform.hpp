#pragma once

#include "engine/core/component.hpp"
#include "engine/math/vector2.hpp"
#include "engine/ui/rect.hpp"

namespace engine {

// The rectangle of a UI element inside its parent's rectangle.
//
// Canvas coordinates: units of the canvas' reference resolution (1280×720), origin at the top-left
// corner of the canvas, x to the right, y downwards. Anchors and pivot use the same orientation:
// (0, 0) is the parent's top-left corner, (1, 1) its bottom-right.
//
// The element's place is its Transform: the pivot sits at the transform's world position measured
// from the canvas object's position (x, y of the Transform, y downwards), so moving or tweening the
// transform moves the element and its children. The anchors decide the size (the anchored part of
// the parent plus sizeDelta, times the transform's scale) and the reference point of
// anchoredPosition: SetAnchoredPosition places the element relative to its anchors at that moment.
class RectTransform : public Component {
 public:
  Vector2 anchorMin{0.5f, 0.5f};
  Vector2 anchorMax{0.5f, 0.5f};
  Vector2 pivot{0.5f, 0.5f};
  Vector2 sizeDelta{100, 100};

  // The pivot's offset from the anchors' reference point, in canvas units.
  Vector2 anchoredPosition() const;
  void SetAnchoredPosition(Vector2 p);
  // Fixed size with both anchors at one point.
  void SetAnchors(Vector2 anchor) { anchorMin = anchorMax = anchor; }
  // Stretches over the parent with the given insets (left, top) and (right, bottom).
  void SetStretch(Vector2 insetTopLeft = {}, Vector2 insetBottomRight = {});
  // Size in canvas units without the transform's scale.
  Vector2 size() const;

  // The computed rectangle in canvas coordinates (what is drawn and hit-tested).
  Rect rect() const;
};

}  // namespace engine
