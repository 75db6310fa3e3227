#pragma once

#include <cstdint>

#include "engine/core/component.hpp"
#include "engine/math/quaternion.hpp"
#include "engine/math/vector3.hpp"
#include "engine/physics/bounds.hpp"
#include "engine/physics/collision_shape.hpp"

namespace engine {

class Rigidbody;
class Transform;

// A shape on an object for trigger contacts and ray tests. When a collider starts to overlap a
// trigger (`isTrigger` on either of the two) and at least one of them belongs to a Rigidbody (on
// its object or a parent), OnTriggerEnter(other) runs once on the enabled components of both
// objects (and of the rigid body's object when that is a parent). Staying inside reports nothing;
// leaving and entering again reports again. Colliders of the same rigid body never meet.
//
// Colliders without a rigid body are static: the physics keeps them in a grid and expects them to
// stay put (markers, hurdles placed by the scene). One that is moved is found at its new place
// after a while, or at once after Physics::SyncTransforms().
class Collider : public Component {
 public:
  bool isTrigger = false;
  Vector3 center;  // offset in the object's local space

  Collider() = default;
  Collider(const Collider& o) : Component(o), isTrigger(o.isTrigger), center(o.center) {}

  // The Rigidbody this collider moves with, or nullptr.
  Rigidbody* attachedRigidbody() const;
  Bounds bounds() const { return WorldShape().bounds(); }
  virtual CollisionShape WorldShape() const = 0;

  void OnEnable() override;
  void OnDisable() override;

 protected:
  // The collider's own sizes (up to three numbers) that its shape is made from; false when the
  // kind of collider does not say, and then it is always measured again.
  virtual bool ShapeSizes(float out[3]) const;

 private:
  friend class PhysicsSystem;

  // Everything the world shape of a collider on a top-level object is made from: while these are the
  // same, so is the shape, and the physics need not measure it again to see whether it moved.
  struct ShapeInputs {
    bool known = false;                    // false: on a child object, or sizes unknown
    const Transform* transform = nullptr;  // the collider's own, which never changes
    // The transform's count of changes when the values were taken or last found the same: while
    // it stands, the position, rotation and scale are as taken, and the object has no parent.
    mutable uint64_t changes = 0;
    // Floats only, without padding: compared as bytes, bit for bit.
    struct Values {
      Vector3 position;
      Quaternion rotation;
      Vector3 scale, center;
      float sizes[3]{};
    } values;
  };
  ShapeInputs Inputs() const;
  bool SameInputs(const ShapeInputs& filed) const;

  int slot_ = -1;  // place in the physics system while registered
};

}  // namespace engine
