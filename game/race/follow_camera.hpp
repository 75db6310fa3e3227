#pragma once

#include "engine/core/component.hpp"
#include "engine/core/ref.hpp"

namespace game {

// The main race camera: stays `distance` behind and `height` above its target, swinging round
// with the target's heading and easing its height.
class FollowCamera : public engine::Component {
 public:
  engine::Ref<engine::GameObject> target;
  float distance = 10;
  float height = 5;
  float rotationDamping = 3;
  float heightDamping = 2;

  void setTar(engine::GameObject* object);
  void LateUpdate() override;

  // The turn from `from` towards `to` (degrees) by the fraction t, the short way round.
  static float LerpAngle(float from, float to, float t);

  const engine::MessageTable& Messages() const override;

 private:
  bool snap_ = false;  // a new target: the first frame puts the camera straight behind it
};

}  // namespace game
