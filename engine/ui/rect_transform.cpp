/*
 * Computes an element's size, rectangle and anchored position on request from its parent's
 * rectangle, its anchors and its Transform. Nothing is cached, so a query climbs through the
 * ancestors' rect() until a root canvas answers from its Canvas.
 */
#include "engine/ui/rect_transform.hpp"

#include <algorithm>

#include "engine/core/game_object.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/ui_hierarchy.hpp"

namespace engine {

namespace {
Vector2 Mul(Vector2 a, Vector2 b) { return {a.x * b.x, a.y * b.y}; }
}  // namespace

Vector2 RectTransform::size() const {
  auto* canvas = gameObject().GetComponent<Canvas>();
  if (canvas && canvas->isRootCanvas()) return canvas->referenceResolution;
  Rect pr = ui_hierarchy::ParentRect(gameObject());
  // Anchors 0 and 1 in a parent 400 wide with sizeDelta -20 give 380; with equal anchors sizeDelta
  // alone is the size.
  Vector2 s = Mul(anchorMax - anchorMin, pr.size()) + sizeDelta;
  return {std::max(0.f, s.x), std::max(0.f, s.y)};
}

Rect RectTransform::rect() const {
  auto* canvas = gameObject().GetComponent<Canvas>();
  if (canvas && canvas->isRootCanvas()) return canvas->rect();
  Vector2 s = Mul(size(), ui_hierarchy::RelativeScale(gameObject()));
  Vector2 pp = ui_hierarchy::PivotPoint(gameObject());
  return {pp.x - pivot.x * s.x, pp.y - pivot.y * s.y, s.x, s.y};
}

Vector2 RectTransform::anchoredPosition() const {
  Rect pr = ui_hierarchy::ParentRect(gameObject());
  // The reference lies at the pivot's share between the anchors: anchors 0 and 1, pivot 0.5,
  // parent x 100 and width 400 give 300.
  Vector2 ref = pr.position() + Mul(anchorMin + Mul(anchorMax - anchorMin, pivot), pr.size());
  return ui_hierarchy::PivotPoint(gameObject()) - ref;
}

void RectTransform::SetAnchoredPosition(Vector2 p) {
  Rect pr = ui_hierarchy::ParentRect(gameObject());
  Vector2 ref = pr.position() + Mul(anchorMin + Mul(anchorMax - anchorMin, pivot), pr.size());
  ui_hierarchy::SetPivotPoint(gameObject(), ref + p);
}

void RectTransform::SetStretch(Vector2 insetTopLeft, Vector2 insetBottomRight) {
  anchorMin = {0, 0};
  anchorMax = {1, 1};
  sizeDelta = Vector2{0, 0} - (insetTopLeft + insetBottomRight);
  // Pivot offset that puts the left/top edge at the inset: l·(1 − pivot) − r·pivot.
  Vector2 offset{insetTopLeft.x * (1 - pivot.x) - insetBottomRight.x * pivot.x,
                 insetTopLeft.y * (1 - pivot.y) - insetBottomRight.y * pivot.y};
  // Must follow the anchor changes, which it reads. Insets 10 and 30 with pivot 0.5 give offset
  // -10.
  SetAnchoredPosition(offset);
}

}  // namespace engine
