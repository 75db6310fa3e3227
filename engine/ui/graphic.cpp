/*
 * Works out where a graphic sits, from its RectTransform if it has one.
 */
#include "engine/ui/graphic.hpp"

#include "engine/core/game_object.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/ui_hierarchy.hpp"

namespace engine {

RectTransform* Graphic::rectTransform() const { return GetComponent<RectTransform>(); }

Rect Graphic::rect() const {
  if (auto* rt = rectTransform()) return rt->rect();
  Vector2 s = ui_hierarchy::RelativeScale(gameObject());
  Vector2 p = ui_hierarchy::PivotPoint(gameObject());
  // Centred on the pivot point: (200, 100) at scale 2 gives x 100, y 0 and a size of 200×200.
  return {p.x - 50 * s.x, p.y - 50 * s.y, 100 * s.x, 100 * s.y};
}

}  // namespace engine
