#pragma once

#include <limits>

#include "engine/math/vector3.hpp"
#include "engine/physics/ray.hpp"
#include "engine/physics/raycast_hit.hpp"

namespace engine {

// The physics of the world current on this thread (see PhysicsSystem).
struct Physics {
  static Vector3 gravity();
  static void SetGravity(Vector3 g);
  // The nearest collider the ray meets within maxDistance (triggers too, unless told otherwise).
  static bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance = std::numeric_limits<float>::infinity(),
                      bool hitTriggers = true);
  // Takes the current place of every static collider at once (after moving scenery by code).
  static void SyncTransforms();
};

}  // namespace engine
