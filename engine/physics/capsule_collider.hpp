#pragma once

#include "engine/physics/collider.hpp"

namespace engine {

// A cylinder with round ends along one local axis (`direction` 0 = x, 1 = y, 2 = z); `height` is the
// whole length, end caps included.
class CapsuleCollider final : public Collider {
 public:
  float radius = 0.5f;
  float height = 2;
  int direction = 1;

  CollisionShape WorldShape() const override;

 protected:
  bool ShapeSizes(float out[3]) const override {
    out[0] = radius;
    out[1] = height;
    out[2] = static_cast<float>(direction);
    return true;
  }
};

}  // namespace engine
