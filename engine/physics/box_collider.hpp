#pragma once

#include "engine/physics/collider.hpp"

namespace engine {

class BoxCollider final : public Collider {
 public:
  Vector3 size = Vector3::one();

  CollisionShape WorldShape() const override;

 protected:
  bool ShapeSizes(float out[3]) const override {
    out[0] = size.x;
    out[1] = size.y;
    out[2] = size.z;
    return true;
  }
};

}  // namespace engine
