#pragma once

#include "engine/core/component.hpp"
#include "engine/math/vector3.hpp"

namespace engine {

enum class ForceMode {
  Force,          // mass-scaled, spread over the next physics step
  Acceleration,   // like Force, ignoring mass
  Impulse,        // mass-scaled change of velocity, at once
  VelocityChange  // change of velocity, at once
};

// Moves its object under gravity and forces in the physics steps. A kinematic body is moved by code
// (its transform) and only takes part in trigger contacts; it ignores gravity and forces.
class Rigidbody : public Component {
 public:
  float mass = 1;
  float drag = 0;  // velocity lost per second, as a fraction
  bool useGravity = true;
  bool isKinematic = false;
  Vector3 velocity;
  Vector3 angularVelocity;  // radians per second, world axes

  Rigidbody() = default;
  Rigidbody(const Rigidbody& o)
      : Component(o), mass(o.mass), drag(o.drag), useGravity(o.useGravity), isKinematic(o.isKinematic),
        velocity(o.velocity), angularVelocity(o.angularVelocity) {}

  void AddForce(Vector3 force, ForceMode mode = ForceMode::Force);
  void AddRelativeForce(Vector3 localForce, ForceMode mode = ForceMode::Force);
  Vector3 position() const;
  void MovePosition(Vector3 p);
  // The force accumulated for the next step (Force and Acceleration, as an acceleration).
  Vector3 pendingAcceleration() const { return pending_; }

  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class PhysicsSystem;
  Vector3 pending_;
  bool registered_ = false;
};

}  // namespace engine
