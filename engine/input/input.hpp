#pragma once

#include <string_view>

#include "engine/input/key_code.hpp"
#include "engine/input/touch.hpp"
#include "engine/math/vector3.hpp"

namespace engine {

// This frame's input of the world current on this thread (see InputSystem).
struct Input {
  // Pointer position in screen pixels (x, y from the top-left corner; z is 0).
  static Vector3 mousePosition();
  static bool GetMouseButton(int button);
  static bool GetMouseButtonDown(int button);
  static bool GetMouseButtonUp(int button);
  static bool GetKey(KeyCode key);
  static bool GetKeyDown(KeyCode key);
  static bool GetKeyUp(KeyCode key);
  static bool anyKey();
  static bool anyKeyDown();
  static int touchCount();
  static Touch GetTouch(int index);
  static float GetAxis(std::string_view axisName);
  static std::string_view inputString();
};

}  // namespace engine
