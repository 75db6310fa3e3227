#pragma once

#include "engine/math/color.hpp"
#include "engine/math/quaternion.hpp"
#include "engine/math/vector3.hpp"

namespace render {

// What the renderer needs of the camera that draws: where it is, how it looks and what it clears to.
struct CameraView {
  engine::Vector3 position{0, 1, -10};
  engine::Quaternion rotation{};
  float fieldOfView = 60;  // vertical, degrees
  float nearClip = 0.3f;
  float farClip = 1000;
  bool clearColor = true;  // false: only depth is cleared (skybox-less scenes keep the colour)
  engine::Color background{0.19f, 0.30f, 0.47f, 1};
};

}  // namespace render
