/*
 * A box given by full edge lengths, which WorldShape scales and halves.
 */
#pragma once

#include "engine/physics/collider.hpp"

namespace engine {

class BoxCollider final : public Collider {
 public:
  Vector3 size = Vector3::one();

  BoxCollider() { BindSizes(&size, sizeof size); }
  // A copy must bind its own size, not the source's.
  BoxCollider(const BoxCollider& o) : Collider(o), size(o.size) { BindSizes(&size, sizeof size); }

  CollisionShape WorldShape() const override;
};

}  // namespace engine
