#include "engine/physics/collider.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "engine/core/game_object.hpp"
#include "engine/core/world.hpp"
#include "engine/physics/box_collider.hpp"
#include "engine/physics/capsule_collider.hpp"
#include "engine/physics/physics_system.hpp"
#include "engine/physics/rigidbody.hpp"
#include "engine/physics/sphere_collider.hpp"

namespace engine {

namespace {
// The world position, rotation and scale of a transform in one walk up its parents, computed with
// the same operations as Transform's own accessors (so the results are the same to the bit), which
// walk the parents once for each of the three.
struct Pose {
  Vector3 position;
  Quaternion rotation;
  Vector3 scale;

  Vector3 TransformPoint(Vector3 local) const { return position + rotation * Vector3::Scale(scale, local); }
  Vector3 AbsScale() const { return {std::fabs(scale.x), std::fabs(scale.y), std::fabs(scale.z)}; }
};

Pose WorldPose(const Transform& t) {
  const Transform* parent = t.parent();
  if (!parent) return {t.localPosition(), t.localRotation(), t.localScale()};
  Pose p = WorldPose(*parent);
  return {p.TransformPoint(t.localPosition()), p.rotation * t.localRotation(), Vector3::Scale(p.scale, t.localScale())};
}
}  // namespace

Rigidbody* Collider::attachedRigidbody() const {
  for (const Transform* t = &transform(); t; t = t->parent())
    if (auto* rb = t->gameObject().GetComponent<Rigidbody>(); rb && rb->enabled()) return rb;
  return nullptr;
}

Collider::ShapeInputs Collider::Inputs() const {
  ShapeInputs in;
  const Transform& t = transform();
  if (sizeBytes_ == 0) return in;
  for (const Transform* p = t.parent(); p; p = p->parent()) {
    if (in.parentCount == kParents) return {};
    in.parents[in.parentCount++] = {p, p->changes()};
  }
  in.known = true;
  in.transform = &t;
  in.values.position = t.localPosition();
  in.values.rotation = t.localRotation();
  in.values.scale = t.localScale();
  in.values.center = center;
  static_assert(sizeof in.values.sizes == kSizeBytes, "the sizes are kept as bytes");
  std::memcpy(in.values.sizes, sizes_, sizeBytes_);
  in.changes = t.changes();
  return in;
}

bool Collider::SameTransform(const ShapeInputs& filed) const {
  const Transform& t = *filed.transform;
  // The values of a child are its place in its parent: written since, it is measured again.
  if (t.parent() || filed.parentCount > 0) return false;
  const Vector3 position = t.localPosition(), scale = t.localScale();
  const Quaternion rotation = t.localRotation();
  // NOLINTBEGIN(bugprone-suspicious-memory-comparison)
  const bool same = std::memcmp(&position, &filed.values.position, sizeof position) == 0 &&
                    std::memcmp(&rotation, &filed.values.rotation, sizeof rotation) == 0 &&
                    std::memcmp(&scale, &filed.values.scale, sizeof scale) == 0;
  // NOLINTEND(bugprone-suspicious-memory-comparison)
  // Written again with the same values: the count is taken up, and the next look is short again.
  if (same) filed.changes = t.changes();
  return same;
}

void Collider::OnEnable() { gameObject().world().GetSystem<PhysicsSystem>().Add(*this); }

void Collider::OnDisable() {
  if (auto* p = gameObject().world().FindSystem<PhysicsSystem>()) p->Remove(*this);
}

CollisionShape BoxCollider::WorldShape() const {
  Pose t = WorldPose(transform());
  CollisionShape s;
  s.type = CollisionShape::Type::Box;
  s.center = t.TransformPoint(center);
  s.rotation = t.rotation;
  s.halfExtents = Vector3::Scale(Vector3::Scale(size, t.AbsScale()), {0.5f, 0.5f, 0.5f});
  s.halfExtents = {std::fabs(s.halfExtents.x), std::fabs(s.halfExtents.y), std::fabs(s.halfExtents.z)};
  return s;
}

CollisionShape SphereCollider::WorldShape() const {
  Pose t = WorldPose(transform());
  Vector3 sc = t.AbsScale();
  CollisionShape s;
  s.type = CollisionShape::Type::Sphere;
  s.center = t.TransformPoint(center);
  s.radius = std::fabs(radius) * std::max({sc.x, sc.y, sc.z});
  return s;
}

// The three sizes are compared as one run of bytes when they lie side by side, as declared;
// otherwise the capsule is measured again whenever it is looked at.
void CapsuleCollider::Bind() {
  const auto* first = reinterpret_cast<const unsigned char*>(&radius);
  if (reinterpret_cast<const unsigned char*>(&height) == first + sizeof radius &&
      reinterpret_cast<const unsigned char*>(&direction) == first + sizeof radius + sizeof height &&
      sizeof radius + sizeof height + sizeof direction == 12)
    BindSizes(&radius, 12);
}

CollisionShape CapsuleCollider::WorldShape() const {
  Pose t = WorldPose(transform());
  Vector3 sc = t.AbsScale();
  int d = std::clamp(direction, 0, 2);
  float axisScale = d == 0 ? sc.x : d == 1 ? sc.y : sc.z;
  float radiusScale = d == 0 ? std::max(sc.y, sc.z) : d == 1 ? std::max(sc.x, sc.z) : std::max(sc.x, sc.y);
  CollisionShape s;
  s.type = CollisionShape::Type::Capsule;
  s.radius = std::fabs(radius) * radiusScale;
  float half = std::max(0.f, std::fabs(height) * axisScale / 2 - s.radius);
  Vector3 axis = d == 0 ? Vector3::right() : d == 1 ? Vector3::up() : Vector3::forward();
  Vector3 c = t.TransformPoint(center);
  Vector3 dir = t.rotation * axis;
  s.a = c - dir * half;
  s.b = c + dir * half;
  s.center = c;
  return s;
}

}  // namespace engine
