/*
 * Keeps a registry of enabled cameras for each world and converts between screen pixels and world
 * space. OnEnable and OnDisable maintain the registry, and the static lookups choose from it by
 * depth, with the order of enabling settling ties.
 */
#include "engine/graphics/camera.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.hpp"
#include "engine/core/world.hpp"

namespace engine {

namespace {
// Enabled cameras of a world in the order they were enabled.
struct CameraRegistry {
  // A Ref whose camera is gone tests false, so the lookups can skip it and Prune can drop it.
  std::vector<Ref<Camera>> cameras;
  void Prune() {
    std::erase_if(cameras, [](const Ref<Camera>& c) { return !c; });
  }
};
CameraRegistry& Registry() { return World::Current().Static<CameraRegistry>(); }
constexpr float kDegToRad = 0.017453292519943295f;
}  // namespace

void Camera::OnEnable() {
  auto& r = gameObject().world().Static<CameraRegistry>();
  r.Prune();
  r.cameras.emplace_back(this);
}

void Camera::OnDisable() {
  auto& r = gameObject().world().Static<CameraRegistry>();
  std::erase_if(r.cameras, [this](const Ref<Camera>& c) { return !c || c.get() == this; });
}

std::vector<Camera*> Camera::allCameras() {
  auto& r = Registry();
  r.Prune();
  std::vector<Camera*> out;
  for (auto& c : r.cameras)
    if (c->isActiveAndEnabled()) out.push_back(c.get());
  // The stable sort keeps equal depths in enabling order, so the last entry is the camera that
  // current() picks.
  std::stable_sort(out.begin(), out.end(), [](const Camera* a, const Camera* b) { return a->depth < b->depth; });
  return out;
}

// Both walk the registry in place: they run every frame, so they must not allocate.
Camera* Camera::main() {
  auto& r = Registry();
  Camera* best = nullptr;
  for (auto& ref : r.cameras) {
    Camera* c = ref.get();
    if (!c || !c->isActiveAndEnabled() || !c->CompareTag("MainCamera")) continue;
    if (!best || c->depth < best->depth) best = c;  // the first of the lowest depth, as in allCameras()
  }
  return best;
}

Camera* Camera::current() {
  auto& r = Registry();
  Camera* best = nullptr;
  for (auto& ref : r.cameras) {
    Camera* c = ref.get();
    if (!c || !c->isActiveAndEnabled()) continue;
    if (!best || c->depth >= best->depth) best = c;  // the last of the highest depth draws
  }
  return best;
}

Ray Camera::ScreenPointToRay(Vector3 sp, float w, float h) const {
  // Half the view's height at distance 1: about 0.577 for 60 degrees.
  float t = std::tan(fieldOfView * 0.5f * kDegToRad);
  float aspect = h > 0 ? w / h : 1;
  // Pixels map to -1..1, with y flipped. On an 800x600 screen the top right corner (800, 0) gives
  // nx = 1, ny = 1 and a local direction of about (0.770, 0.577, 1). A screen without size gives
  // the central ray.
  float nx = w > 0 ? 2 * sp.x / w - 1 : 0;
  float ny = h > 0 ? 1 - 2 * sp.y / h : 0;
  Vector3 local{nx * t * aspect, ny * t, 1};
  return {transform().position(), transform().TransformDirection(local).normalized()};
}

Vector3 Camera::WorldToScreenPoint(Vector3 world, float w, float h) const {
  // Only position and rotation are undone, so the object's scale does not affect the projection.
  Vector3 local = transform().InverseTransformDirection(world - transform().position());
  float t = std::tan(fieldOfView * 0.5f * kDegToRad);
  float aspect = h > 0 ? w / h : 1;
  float z = local.z;
  // Avoids dividing by zero in the camera's plane. Points behind keep their negative z and come
  // out mirrored, so callers must check z before using x and y.
  float div = std::fabs(z) > 1e-6f ? z : 1e-6f;
  float nx = local.x / (div * t * aspect);
  float ny = local.y / (div * t);
  return {(nx + 1) * 0.5f * w, (1 - ny) * 0.5f * h, z};
}

}  // namespace engine
