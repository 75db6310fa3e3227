#pragma once

#include "engine/math/quaternion.hpp"
#include "engine/math/vector3.hpp"
#include "engine/physics/bounds.hpp"

namespace engine {

struct Ray;

// A collider's shape placed in the world (scale applied), for overlap and ray tests.
struct CollisionShape {
  enum class Type { Box, Sphere, Capsule } type = Type::Sphere;
  Vector3 center;       // box and sphere
  Quaternion rotation;  // box
  Vector3 halfExtents;  // box
  Vector3 a, b;         // capsule: the segment between the centres of its end spheres
  float radius = 0;     // sphere and capsule

  Bounds bounds() const;
  CollisionShape Translated(Vector3 d) const;
  // The smallest extent, for choosing sub-steps of fast movement.
  float thickness() const;

  static bool Overlap(const CollisionShape& s, const CollisionShape& t);
  // Whether s moved by `shift` overlaps t.
  static bool Overlap(const CollisionShape& s, Vector3 shift, const CollisionShape& t);
  // Distance along the ray to the first hit, or a negative value.
  float Raycast(const Ray& ray) const;
};

}  // namespace engine
