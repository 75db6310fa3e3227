#pragma once

#include "engine/physics/collider.hpp"

namespace engine {

// A cylinder with round ends along one local axis (`direction` 0 = x, 1 = y, 2 = z); `height` is the
// whole length, end caps included.
class CapsuleCollider final : public Collider {
 public:
  // The sizes the shape is made from, side by side in this order.
  float radius = 0.5f;
  float height = 2;
  int direction = 1;

  CapsuleCollider() { Bind(); }
  CapsuleCollider(const CapsuleCollider& o) : Collider(o), radius(o.radius), height(o.height), direction(o.direction) {
    Bind();
  }

  CollisionShape WorldShape() const override;

 private:
  void Bind();
};

}  // namespace engine
