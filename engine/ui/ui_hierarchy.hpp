#pragma once

#include "engine/math/vector2.hpp"
#include "engine/ui/rect.hpp"

namespace engine {

class Canvas;
class GameObject;

// Layout helpers shared by the UI classes.
namespace ui_hierarchy {
// The root canvas an object belongs to (itself included), or nullptr.
Canvas* RootCanvasOf(const GameObject& object);
// The pivot of an object in the canvas coordinates of its root canvas.
Vector2 PivotPoint(const GameObject& object);
// Scale of an object relative to its root canvas (x, y).
Vector2 RelativeScale(const GameObject& object);
// The rectangle an object is laid out in: its nearest ancestor with a RectTransform or the canvas.
Rect ParentRect(const GameObject& object);
// Puts the object's pivot at a canvas point (keeps its z).
void SetPivotPoint(GameObject& object, Vector2 canvasPoint);
}  // namespace ui_hierarchy

}  // namespace engine
