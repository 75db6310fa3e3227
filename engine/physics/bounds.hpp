/*
 * Stores a box by its two corners and answers overlap and containment queries. The tests expect
 * min to be no greater than max on each axis, which nothing here enforces.
 */
#pragma once

#include <algorithm>

#include "engine/math/vector3.hpp"

namespace engine {

// An axis-aligned box in world space.
struct Bounds {
  Vector3 min, max;

  Vector3 center() const { return (min + max) * 0.5f; }
  Vector3 size() const { return max - min; }
  // Boxes overlap when they do on all three axes; touching faces count.
  bool Intersects(const Bounds& o) const {
    return min.x <= o.max.x && max.x >= o.min.x && min.y <= o.max.y && max.y >= o.min.y && min.z <= o.max.z &&
           max.z >= o.min.z;
  }
  bool Contains(Vector3 p) const {
    return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y && p.z >= min.z && p.z <= max.z;
  }
  // Can only grow the box, so start from a real one.
  void Encapsulate(const Bounds& o) {
    min = {std::min(min.x, o.min.x), std::min(min.y, o.min.y), std::min(min.z, o.min.z)};
    max = {std::max(max.x, o.max.x), std::max(max.y, o.max.y), std::max(max.z, o.max.z)};
  }
  bool operator==(const Bounds&) const = default;
};

}  // namespace engine
