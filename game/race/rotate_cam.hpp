#pragma once

#include "engine/core/component.hpp"
#include "engine/core/ref.hpp"

namespace game {

// The orbit camera: circles a finished horse slowly from above, looking at it.
class RotateCam : public engine::Component {
 public:
  static constexpr float DegreesPerSecond = 15;

  engine::Ref<engine::GameObject> target;
  float distance = 10;

  void SetTarget(engine::GameObject* horse);
  void LateUpdate() override;

  const engine::MessageTable& Messages() const override;
};

}  // namespace game
