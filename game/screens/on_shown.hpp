#pragma once

#include "engine/core/component.hpp"
#include "engine/ui/ui_event.hpp"

namespace game {

// Runs onShown every time its object becomes active (a panel opening).
class OnShown : public engine::Component {
 public:
  engine::UiEvent<> onShown;

  void OnEnable() override { onShown.Invoke(); }
};

}  // namespace game
