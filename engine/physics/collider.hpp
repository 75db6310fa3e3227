#pragma once

#include <cstdint>
#include <cstring>

#include "engine/core/component.hpp"
#include "engine/core/transform.hpp"
#include "engine/math/quaternion.hpp"
#include "engine/math/vector3.hpp"
#include "engine/physics/bounds.hpp"
#include "engine/physics/collision_shape.hpp"

namespace engine {

class Rigidbody;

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
  // Where the collider's own sizes that its shape is made from lie in it: up to twelve bytes of its
  // own members, bound by each kind in its constructors (a copy binds its own). A kind that binds
  // none is measured again whenever it is looked at.
  void BindSizes(const void* at, uint8_t bytes) {
    sizes_ = at;
    sizeBytes_ = bytes <= kSizeBytes ? bytes : 0;
  }

 private:
  static constexpr uint8_t kSizeBytes = 12;
  friend class PhysicsSystem;

  // A collider on a child object is found unmoved through this many parents at most.
  static constexpr int kParents = 4;

  // Everything the world shape of a collider is made from: while these are the same, so is the
  // shape, and the physics need not measure it again to see whether it moved.
  struct ShapeInputs {
    bool known = false;                    // false: sizes unknown, or too many parents
    const Transform* transform = nullptr;  // the collider's own, which never changes
    // The transform's count of changes when the values were taken or last found the same: while
    // it stands, the position, rotation, scale and parent are as taken.
    mutable uint64_t changes = 0;
    // On a child object: its parents, nearest first, each with its count of changes when taken.
    // While every count stands, the parents' places are as they were, and so is the chain: a
    // change of parent counts as a change of the child.
    struct Parent {
      const Transform* transform = nullptr;
      uint64_t changes = 0;
    } parents[kParents];
    int parentCount = 0;
    // Floats only, without padding: compared as bytes, bit for bit.
    struct Values {
      Vector3 position;
      Quaternion rotation;
      Vector3 scale, center;
      float sizes[3]{};  // the bytes of the sizes, the rest zero
    } values;
  };
  ShapeInputs Inputs() const;
  // Inline: the physics asks it of sixteen colliders and of every collider near a horse in every
  // step, and most often the sizes and the centre are as filed and no transform was written.
  bool SameInputs(const ShapeInputs& filed) const {
    if (!filed.known) return false;
    // Bit for bit: the same bits make the same shape, and a NaN that stays a NaN stays unmoved.
    // The bytes are what is meant: a zero's sign or a NaN's bits count as a change, or as none.
    // NOLINTBEGIN(bugprone-suspicious-memory-comparison)
    if (std::memcmp(&center, &filed.values.center, sizeof center) != 0) return false;
    if (sizeBytes_ == kSizeBytes ? std::memcmp(sizes_, filed.values.sizes, kSizeBytes) != 0
                                 : std::memcmp(sizes_, filed.values.sizes, sizeBytes_) != 0)
      return false;
    // NOLINTEND(bugprone-suspicious-memory-comparison)
    // A transform not written since is as it was: static scenery is found unmoved without reading it.
    if (filed.transform->changes() != filed.changes) return SameTransform(filed);
    // Each parent is looked at only once the one below it is found unchanged, and so still has it
    // for its parent: none can have gone.
    for (int i = 0; i < filed.parentCount; ++i)
      if (filed.parents[i].transform->changes() != filed.parents[i].changes) return false;
    return true;
  }
  // Whether the transform of a top-level collider, written since the values were taken, still
  // holds them.
  bool SameTransform(const ShapeInputs& filed) const;

  const void* sizes_ = nullptr;
  uint8_t sizeBytes_ = 0;
  int slot_ = -1;  // place in the physics system while registered
};

}  // namespace engine
