/*
 * Runs the click listeners, but only while the button is interactable.
 */
#include "engine/ui/button.hpp"

namespace engine {

void Button::Press() {
  if (!IsInteractable()) return;
  onClick.Invoke();
}

}  // namespace engine
