#include "engine/physics/rigidbody.hpp"

#include "engine/core/game_object.hpp"
#include "engine/core/world.hpp"
#include "engine/physics/physics_system.hpp"

namespace engine {

void Rigidbody::AddForce(Vector3 f, ForceMode mode) {
  if (isKinematic) return;  // moved by code only
  float m = mass > 1e-7f ? mass : 1e-7f;
  switch (mode) {
    case ForceMode::Force: pending_ += f / m; break;
    case ForceMode::Acceleration: pending_ += f; break;
    case ForceMode::Impulse: velocity += f / m; break;
    case ForceMode::VelocityChange: velocity += f; break;
  }
}

void Rigidbody::AddRelativeForce(Vector3 f, ForceMode mode) { AddForce(transform().TransformDirection(f), mode); }

Vector3 Rigidbody::position() const { return transform().position(); }
void Rigidbody::MovePosition(Vector3 p) { transform().SetPosition(p); }

void Rigidbody::OnEnable() { gameObject().world().Service<PhysicsSystem>().AddBody(*this); }

void Rigidbody::OnDisable() {
  if (auto* p = gameObject().world().GetSubsystem<PhysicsSystem>()) p->RemoveBody(*this);
}

}  // namespace engine
