#pragma once

#include <vector>

#include "engine/core/component.hpp"
#include "engine/math/color.hpp"
#include "engine/math/vector3.hpp"
#include "engine/physics/ray.hpp"

namespace engine {

// A perspective view from its object's transform (looking along +z, y up). Several may be enabled;
// the renderer draws from the enabled camera with the highest depth (the others are switched views:
// follow, front, back and orbit cameras). Switching a camera is SetEnabled on the component or
// SetActive on its object.
class Camera : public Component {
 public:
  float fieldOfView = 60;  // vertical, degrees
  float depth = 0;
  float nearClipPlane = 0.3f;
  float farClipPlane = 1000;
  Color backgroundColor{0.19f, 0.30f, 0.47f, 1};

  // The enabled camera tagged "MainCamera", or nullptr.
  static Camera* main();
  // Enabled cameras of the current world, lowest depth first (so the last one is drawn).
  static std::vector<Camera*> allCameras();
  // The camera the renderer draws from: the enabled one with the highest depth (the later one on a tie).
  static Camera* current();

  // A ray from the camera through a screen point (pixels, origin top-left, y down) on a screen
  // of the given size.
  Ray ScreenPointToRay(Vector3 screenPoint, float screenWidth, float screenHeight) const;
  // World point to screen pixels (z = distance in front of the camera; negative behind it).
  Vector3 WorldToScreenPoint(Vector3 world, float screenWidth, float screenHeight) const;

  void OnEnable() override;
  void OnDisable() override;
};

}  // namespace engine
