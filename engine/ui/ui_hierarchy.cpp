/*
 * Converts between Transform positions and canvas coordinates and finds the rectangle an element
 * is laid out in. Walks up the parents each time and keeps no state. ParentRect and
 * RectTransform::rect() call each other one level higher at a time, ending at a root canvas or the
 * fallback rectangle.
 */
#include "engine/ui/ui_hierarchy.hpp"

#include "engine/core/game_object.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/rect_transform.hpp"

namespace engine::ui_hierarchy {

namespace {
Canvas* ActiveCanvas(const GameObject& o) {
  auto* c = o.GetComponent<Canvas>();
  return c && c->enabled() ? c : nullptr;
}
}  // namespace

Canvas* RootCanvasOf(const GameObject& object) {
  Canvas* root = nullptr;
  for (const Transform* t = &object.transform(); t; t = t->parent())
    if (auto* c = ActiveCanvas(t->gameObject())) root = c;
  return root;
}

Vector2 PivotPoint(const GameObject& object) {
  Vector3 p = object.transform().position();
  if (Canvas* c = RootCanvasOf(object)) {
    Vector3 o = c->transform().position();
    return {p.x - o.x, p.y - o.y};
  }
  return {p.x, p.y};
}

Vector2 RelativeScale(const GameObject& object) {
  Vector3 s = object.transform().lossyScale();
  if (Canvas* c = RootCanvasOf(object)) {
    Vector3 cs = c->transform().lossyScale();
    // A canvas scaled to zero gives 0 instead of a division by zero.
    return {cs.x != 0 ? s.x / cs.x : 0, cs.y != 0 ? s.y / cs.y : 0};
  }
  return {s.x, s.y};
}

Rect ParentRect(const GameObject& object) {
  for (const Transform* t = object.transform().parent(); t; t = t->parent()) {
    const GameObject& p = t->gameObject();
    if (auto* c = ActiveCanvas(p); c && c->isRootCanvas()) return c->rect();
    // An ancestor with neither a canvas nor a RectTransform is passed over, so plain grouping
    // objects do not affect layout.
    if (auto* rt = p.GetComponent<RectTransform>()) return rt->rect();
    if (auto* c = ActiveCanvas(p)) {  // a nested canvas without a rectangle fills its parent
      (void)c;
      continue;
    }
  }
  return {0, 0, 1280, 720};
}

void SetPivotPoint(GameObject& object, Vector2 canvasPoint) {
  Vector3 origin{};
  // A root canvas is not measured from itself, so its own origin stays zero. For other objects,
  // canvas origin (100, 50) and point (20, 30) give position (120, 80).
  if (Canvas* c = RootCanvasOf(object); c && &c->gameObject() != &object) origin = c->transform().position();
  Vector3 p = object.transform().position();
  object.transform().SetPosition({origin.x + canvasPoint.x, origin.y + canvasPoint.y, p.z});
}

}  // namespace engine::ui_hierarchy
