/*
 * Changes a body's motion state and tells the physics system when a resting body has to move
 * again. The setters store their value first and then call Wake(), which decides from the stored
 * state. Enabling adds the body to the world's physics system, disabling takes it out.
 */
#include "engine/physics/rigidbody.hpp"

#include "engine/core/game_object.hpp"
#include "engine/core/world.hpp"
#include "engine/physics/physics_system.hpp"

namespace engine {

bool Rigidbody::IsAwake() const {
  return isKinematic_ || useGravity_ || velocity_ != Vector3::zero() || pending_ != Vector3::zero() ||
         angularVelocity_ != Vector3::zero();
}

// Does nothing for a body that is unregistered, already awake or still at rest, so callers need
// not check first.
void Rigidbody::Wake() {
  if (!registered_ || awake_ || !IsAwake()) return;
  if (auto* p = gameObject().world().FindSystem<PhysicsSystem>()) p->WakeBody(*this);
}

void Rigidbody::SetUseGravity(bool on) {
  useGravity_ = on;
  Wake();
}

void Rigidbody::SetIsKinematic(bool on) {
  isKinematic_ = on;
  Wake();
}

void Rigidbody::SetVelocity(Vector3 v) {
  velocity_ = v;
  Wake();
}

void Rigidbody::SetAngularVelocity(Vector3 w) {
  angularVelocity_ = w;
  Wake();
}

void Rigidbody::AddForce(Vector3 f, ForceMode mode) {
  if (isKinematic_) return;  // moved by code only
  // Keeps the divisions below finite when mass is zero or negative.
  float m = mass > 1e-7f ? mass : 1e-7f;
  switch (mode) {
    // With mass 2 and f = 10, Force adds 5 to the pending acceleration, Impulse 5 to the velocity.
    case ForceMode::Force: pending_ += f / m; break;
    case ForceMode::Acceleration: pending_ += f; break;
    case ForceMode::Impulse: velocity_ += f / m; break;
    case ForceMode::VelocityChange: velocity_ += f; break;
  }
  Wake();
}

void Rigidbody::AddRelativeForce(Vector3 f, ForceMode mode) { AddForce(transform().TransformDirection(f), mode); }

Vector3 Rigidbody::position() const { return transform().position(); }
void Rigidbody::MovePosition(Vector3 p) { transform().SetPosition(p); }

void Rigidbody::OnEnable() { gameObject().world().GetSystem<PhysicsSystem>().AddBody(*this); }

void Rigidbody::OnDisable() {
  if (auto* p = gameObject().world().FindSystem<PhysicsSystem>()) p->RemoveBody(*this);
}

}  // namespace engine
