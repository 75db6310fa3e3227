#pragma once

#include "engine/physics/collider.hpp"

namespace engine {

class SphereCollider final : public Collider {
 public:
  float radius = 0.5f;

  CollisionShape WorldShape() const override;

 protected:
  bool ShapeSizes(float out[3]) const override {
    out[0] = radius;
    out[1] = out[2] = 0;
    return true;
  }
};

}  // namespace engine
