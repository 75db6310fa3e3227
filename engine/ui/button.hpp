#pragma once

#include "engine/ui/selectable.hpp"
#include "engine/ui/ui_event.hpp"

namespace engine {

// A push button: a press and release over it, while interactable, runs onClick.
class Button : public Selectable {
 public:
  UiEvent<> onClick;

  // What a click does: runs the listeners if the button is interactable and active.
  void Press();
};

}  // namespace engine
