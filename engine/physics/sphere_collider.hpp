/*
 * Describes a sphere by one radius, whose address and size are handed to the base class for its
 * bookkeeping.
 */
#pragma once

#include "engine/physics/collider.hpp"

namespace engine {

class SphereCollider final : public Collider {
 public:
  float radius = 0.5f;

  SphereCollider() { BindSizes(&radius, sizeof radius); }
  // The binding is an address, so a copy has to bind its own radius.
  SphereCollider(const SphereCollider& o) : Collider(o), radius(o.radius) { BindSizes(&radius, sizeof radius); }

  CollisionShape WorldShape() const override;
};

}  // namespace engine
