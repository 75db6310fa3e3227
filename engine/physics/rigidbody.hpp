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
// A body that the physics would not move (not kinematic, gravity off, no velocity or force) rests;
// the setters and AddForce wake it.
class Rigidbody final : public Component {
 public:
  float mass = 1;
  float drag = 0;  // velocity lost per second, as a fraction

  Rigidbody() = default;
  Rigidbody(const Rigidbody& o)
      : Component(o),
        mass(o.mass),
        drag(o.drag),
        useGravity_(o.useGravity_),
        isKinematic_(o.isKinematic_),
        velocity_(o.velocity_),
        angularVelocity_(o.angularVelocity_) {}

  bool useGravity() const { return useGravity_; }
  void SetUseGravity(bool on);
  bool isKinematic() const { return isKinematic_; }
  void SetIsKinematic(bool on);
  Vector3 velocity() const { return velocity_; }
  void SetVelocity(Vector3 v);
  Vector3 angularVelocity() const { return angularVelocity_; }  // radians per second, world axes
  void SetAngularVelocity(Vector3 w);

  void AddForce(Vector3 force, ForceMode mode = ForceMode::Force);
  void AddRelativeForce(Vector3 localForce, ForceMode mode = ForceMode::Force);
  Vector3 position() const;
  void MovePosition(Vector3 p);
  // Moving or about to move (what the physics looks at every step).
  bool IsAwake() const;
  bool IsSleeping() const { return !IsAwake(); }

  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class PhysicsSystem;
  void Wake();

  bool useGravity_ = true;
  bool isKinematic_ = false;
  Vector3 velocity_;
  Vector3 angularVelocity_;
  Vector3 pending_;  // Force and Acceleration for the next step, as an acceleration
  bool registered_ = false;
  bool awake_ = false;  // in the physics system's awake list
};

}  // namespace engine
