/*
 * Passes each call to the PhysicsSystem of the current world, looked up anew every time, so the
 * same call acts on another world once that one is current.
 */
#include "engine/physics/physics.hpp"

#include "engine/core/world.hpp"
#include "engine/physics/physics_system.hpp"

namespace engine {

namespace {
PhysicsSystem& Sys() { return World::Current().GetSystem<PhysicsSystem>(); }
}  // namespace

Vector3 Physics::gravity() { return Sys().gravity; }
void Physics::SetGravity(Vector3 g) { Sys().gravity = g; }
bool Physics::Raycast(const Ray& ray, RaycastHit& hit, float maxDistance, bool hitTriggers) {
  return Sys().Raycast(ray, hit, maxDistance, hitTriggers);
}
void Physics::SyncTransforms() { Sys().SyncTransforms(); }

}  // namespace engine
