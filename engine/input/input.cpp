/*
 * Answers static input queries by passing each one to the InputSystem of the world current on the
 * calling thread. It keeps no state of its own, so the same call can answer differently once
 * another world becomes current.
 */
#include "engine/input/input.hpp"

#include "engine/core/world.hpp"
#include "engine/input/input_system.hpp"

namespace engine {

namespace {
InputSystem& Sys() { return World::Current().GetSystem<InputSystem>(); }
}  // namespace

Vector3 Input::mousePosition() {
  Vector2 p = Sys().mousePosition();
  return {p.x, p.y, 0};
}
bool Input::GetMouseButton(int b) { return Sys().GetMouseButton(b); }
bool Input::GetMouseButtonDown(int b) { return Sys().GetMouseButtonDown(b); }
bool Input::GetMouseButtonUp(int b) { return Sys().GetMouseButtonUp(b); }
bool Input::GetKey(KeyCode k) { return Sys().GetKey(k); }
bool Input::GetKeyDown(KeyCode k) { return Sys().GetKeyDown(k); }
bool Input::GetKeyUp(KeyCode k) { return Sys().GetKeyUp(k); }
bool Input::anyKey() { return Sys().anyKey(); }
bool Input::anyKeyDown() { return Sys().anyKeyDown(); }
int Input::touchCount() { return Sys().touchCount(); }
Touch Input::GetTouch(int i) { return Sys().GetTouch(i); }
float Input::GetAxis(std::string_view name) { return Sys().GetAxis(name); }
// The view points into the system's own text buffer, which BeginFrame clears and refills, so copy
// it to keep it longer.
std::string_view Input::inputString() { return Sys().inputString(); }

}  // namespace engine
