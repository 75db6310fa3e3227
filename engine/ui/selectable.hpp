#pragma once

#include "engine/core/component.hpp"
#include "engine/math/color.hpp"

namespace engine {

class Graphic;

struct ColorBlock {
  Color normalColor = Color::white();
  Color highlightedColor{0.96f, 0.96f, 0.96f, 1};
  Color pressedColor{0.78f, 0.78f, 0.78f, 1};
  Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
};

// A control the pointer can operate (button, slider, input field). One that is not `interactable`
// ignores the pointer but still blocks what lies under it, and shows its disabled look.
class Selectable : public Component {
 public:
  enum class State { Normal, Highlighted, Pressed, Disabled };

  Selectable() = default;
  Selectable(const Selectable& o)
      : Component(o), interactable(o.interactable), targetGraphic(o.targetGraphic), colors(o.colors) {}

  bool interactable = true;
  // The graphic tinted by the state (the Image on the same object when not set).
  Ref<Graphic> targetGraphic;
  ColorBlock colors;

  bool IsInteractable() const;
  State currentState() const;
  // The tint the renderer multiplies into targetGraphic's colour.
  Color tintColor() const;
  Graphic* target() const;

  void OnCloned(const CloneMap& map) override;

 private:
  friend class UiSystem;
  bool hovered_ = false;
  bool pressed_ = false;
};

}  // namespace engine
