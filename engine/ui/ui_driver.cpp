/*
 * Finds UI objects by name or path and drives them through UiSystem's pointer calls, so hit
 * testing, focus and listeners run as for real input. ClickOutcome resolves the object, its
 * control and its screen centre before pressing, and Type builds on such a click to focus a field.
 */
#include "engine/ui/ui_driver.hpp"

#include "engine/core/game_object.hpp"
#include "engine/core/world.hpp"
#include "engine/input/input_system.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/graphic.hpp"
#include "engine/ui/input_field.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/selectable.hpp"
#include "engine/ui/ui_hierarchy.hpp"
#include "engine/ui/ui_system.hpp"

namespace engine {

GameObject* UiDriver::FindObject(World& world, std::string_view path) {
  auto slash = path.find('/');
  std::string_view first = path.substr(0, slash);
  for (auto& o : world.objects()) {
    // A bare name matches at any depth and the first active match wins. For "Canvas/Panel/OK" this
    // compares "Canvas", and "Panel/OK" is looked up below it.
    if (o->destroyed() || o->destroyPending() || !o->activeInHierarchy() || o->name() != first) continue;
    if (slash == std::string_view::npos) return o.get();
    if (o->transform().parent()) continue;  // a path starts at a root object
    // If the rest of the path is absent or inactive here, the search goes on with the next root of
    // the same name.
    if (Transform* t = o->transform().Find(path.substr(slash + 1)); t && t->gameObject().activeInHierarchy())
      return &t->gameObject();
  }
  return nullptr;
}

std::optional<Vector2> UiDriver::ScreenCenterOf(std::string_view path) {
  // UiSystem works on World::Current(), hence the scope before it is called.
  World::Scope scope(world_);
  GameObject* o = FindObject(world_, path);
  if (!o) return std::nullopt;
  Canvas* canvas = ui_hierarchy::RootCanvasOf(*o);
  if (!canvas) return std::nullopt;
  Rect r;
  if (auto* g = o->GetComponent<Graphic>()) r = g->rect();
  else if (auto* rt = o->GetComponent<RectTransform>()) r = rt->rect();
  else return std::nullopt;
  return world_.GetSystem<UiSystem>().CanvasToScreen(*canvas, r.center());
}

UiDriver::Outcome UiDriver::ClickOutcome(std::string_view path) {
  World::Scope scope(world_);
  GameObject* o = FindObject(world_, path);
  if (!o) return Outcome::NotFound;
  Selectable* control = nullptr;
  // The nearest active control wins, so naming a button's label clicks the button.
  for (const Transform* t = &o->transform(); t && !control; t = t->parent())
    for (auto* s : t->gameObject().GetComponents<Selectable>())
      if (s->isActiveAndEnabled()) {
        control = s;
        break;
      }
  if (!control) return Outcome::NoControl;
  auto center = ScreenCenterOf(path);
  if (!center) return Outcome::NoControl;
  auto& ui = world_.GetSystem<UiSystem>();
  // Also the result when no raycast target lies at that point, as the hit is then null.
  if (ui.ControlAtScreen(*center) != control) return Outcome::Covered;
  // Read before the press, because a listener may switch the control off. A control that is not
  // interactable is still pressed: it ignores that, but a focused field loses its focus.
  bool interactable = control->IsInteractable();
  ui.PointerDown(*center);
  ui.PointerUp(*center);
  return interactable ? Outcome::Clicked : Outcome::NotInteractable;
}

bool UiDriver::Type(std::string_view path, std::string_view text) {
  if (!Click(path)) return false;
  World::Scope scope(world_);
  // A click on a control that is not a field clears the focus, so this is null unless a listener
  // focused one.
  InputField* f = world_.GetSystem<UiSystem>().focusedField();
  if (!f) return false;
  f->InsertText(text);
  f->DeactivateInputField();
  return true;
}

void UiDriver::ClickAtScreen(Vector2 screen) {
  World::Scope scope(world_);
  auto& ui = world_.GetSystem<UiSystem>();
  ui.PointerDown(screen);
  ui.PointerUp(screen);
}

}  // namespace engine
