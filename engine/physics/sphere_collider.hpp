#pragma once

#include "engine/physics/collider.hpp"

namespace engine {

class SphereCollider : public Collider {
 public:
  float radius = 0.5f;

  CollisionShape WorldShape() const override;
};

}  // namespace engine
