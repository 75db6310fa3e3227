/*
 * Carries one ray hit as plain values; `collider` stays null until something fills it in.
 */
#pragma once

#include "engine/math/vector3.hpp"

namespace engine {

class Collider;

struct RaycastHit {
  Collider* collider = nullptr;
  Vector3 point;
  float distance = 0;
};

}  // namespace engine
