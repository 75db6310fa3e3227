/*
 * Ties a canvas to its world's UiSystem while enabled, and tells root canvases from nested ones.
 */
#include "engine/ui/canvas.hpp"

#include "engine/core/game_object.hpp"
#include "engine/core/world.hpp"
#include "engine/ui/ui_system.hpp"

namespace engine {

bool Canvas::isRootCanvas() const {
  // The walk starts at the parent, so a canvas never finds itself; a disabled canvas above does
  // not count.
  for (const Transform* t = transform().parent(); t; t = t->parent())
    if (auto* c = t->gameObject().GetComponent<Canvas>(); c && c->enabled()) return false;
  return true;
}

void Canvas::OnEnable() { gameObject().world().GetSystem<UiSystem>().Register(*this); }
void Canvas::OnDisable() { gameObject().world().GetSystem<UiSystem>().Unregister(*this); }

}  // namespace engine
