#include "engine/physics/collider.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.hpp"
#include "engine/core/world.hpp"
#include "engine/physics/box_collider.hpp"
#include "engine/physics/capsule_collider.hpp"
#include "engine/physics/physics_system.hpp"
#include "engine/physics/rigidbody.hpp"
#include "engine/physics/sphere_collider.hpp"

namespace engine {

namespace {
Vector3 AbsScale(const Transform& t) {
  Vector3 s = t.lossyScale();
  return {std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)};
}
}  // namespace

Rigidbody* Collider::attachedRigidbody() const {
  for (const Transform* t = &transform(); t; t = t->parent())
    if (auto* rb = t->gameObject().GetComponent<Rigidbody>(); rb && rb->enabled()) return rb;
  return nullptr;
}

void Collider::OnEnable() { gameObject().world().GetSystem<PhysicsSystem>().Add(*this); }

void Collider::OnDisable() {
  if (auto* p = gameObject().world().FindSystem<PhysicsSystem>()) p->Remove(*this);
}

CollisionShape BoxCollider::WorldShape() const {
  const Transform& t = transform();
  CollisionShape s;
  s.type = CollisionShape::Type::Box;
  s.center = t.TransformPoint(center);
  s.rotation = t.rotation();
  s.halfExtents = Vector3::Scale(Vector3::Scale(size, AbsScale(t)), {0.5f, 0.5f, 0.5f});
  s.halfExtents = {std::fabs(s.halfExtents.x), std::fabs(s.halfExtents.y), std::fabs(s.halfExtents.z)};
  return s;
}

CollisionShape SphereCollider::WorldShape() const {
  const Transform& t = transform();
  Vector3 sc = AbsScale(t);
  CollisionShape s;
  s.type = CollisionShape::Type::Sphere;
  s.center = t.TransformPoint(center);
  s.radius = std::fabs(radius) * std::max({sc.x, sc.y, sc.z});
  return s;
}

CollisionShape CapsuleCollider::WorldShape() const {
  const Transform& t = transform();
  Vector3 sc = AbsScale(t);
  int d = std::clamp(direction, 0, 2);
  float axisScale = d == 0 ? sc.x : d == 1 ? sc.y : sc.z;
  float radiusScale = d == 0 ? std::max(sc.y, sc.z) : d == 1 ? std::max(sc.x, sc.z) : std::max(sc.x, sc.y);
  CollisionShape s;
  s.type = CollisionShape::Type::Capsule;
  s.radius = std::fabs(radius) * radiusScale;
  float half = std::max(0.f, std::fabs(height) * axisScale / 2 - s.radius);
  Vector3 axis = d == 0 ? Vector3::right() : d == 1 ? Vector3::up() : Vector3::forward();
  Vector3 c = t.TransformPoint(center);
  Vector3 dir = t.rotation() * axis;
  s.a = c - dir * half;
  s.b = c + dir * half;
  s.center = c;
  return s;
}

}  // namespace engine
