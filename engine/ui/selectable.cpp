/*
 * Derives a control's look from its interactable flag, its active state and the hover and press
 * flags that UiSystem sets as a friend.
 */
#include "engine/ui/selectable.hpp"
#include "engine/core/clone_map.hpp"

#include "engine/core/game_object.hpp"
#include "engine/ui/image.hpp"

namespace engine {

bool Selectable::IsInteractable() const { return interactable && isActiveAndEnabled(); }

Selectable::State Selectable::currentState() const {
  // The order is the priority: disabled hides a press, and a press hides hovering.
  if (!IsInteractable()) return State::Disabled;
  if (pressed_) return State::Pressed;
  if (hovered_) return State::Highlighted;
  return State::Normal;
}

Color Selectable::tintColor() const {
  switch (currentState()) {
    case State::Disabled: return colors.disabledColor;
    case State::Pressed: return colors.pressedColor;
    case State::Highlighted: return colors.highlightedColor;
    case State::Normal: break;
  }
  return colors.normalColor;
}

Graphic* Selectable::target() const {
  if (targetGraphic) return targetGraphic.get();
  return GetComponent<Image>();
}

// The copy constructor takes over the source's targetGraphic, so the reference goes through the
// clone map here.
void Selectable::OnCloned(const CloneMap& map) { map.Remap(targetGraphic); }

}  // namespace engine
