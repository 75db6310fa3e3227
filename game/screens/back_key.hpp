#pragma once

#include "engine/core/component.hpp"
#include "engine/ui/ui_event.hpp"

namespace game {

// Escape (Android's back key) runs the back action of the screen on top. Every panel that has a
// way back carries one; of those active, the one shown last takes the key, so an overlay's back
// action wins over the menu under it, and one press runs one action.
class BackKey : public engine::Component {
 public:
  engine::UiEvent<> onBack;

  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

  // The back key that Escape would reach now, or nullptr.
  static BackKey* Top();
};

}  // namespace game
