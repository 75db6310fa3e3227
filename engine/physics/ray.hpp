/*
 * Turns an origin and a unit direction into points: at distance 3 along (0, 0, 1), z grows by 3.
 */
#pragma once

#include "engine/math/vector3.hpp"

namespace engine {

struct Ray {
  Vector3 origin;
  Vector3 direction;  // unit length
  Vector3 GetPoint(float distance) const { return origin + direction * distance; }
};

}  // namespace engine
