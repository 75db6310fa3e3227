#pragma once

#include "engine/physics/collider.hpp"

namespace engine {

class BoxCollider : public Collider {
 public:
  Vector3 size = Vector3::one();

  CollisionShape WorldShape() const override;
};

}  // namespace engine
