#include "render/scene_draw_list.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.hpp"
#include "engine/core/transform.hpp"
#include "engine/graphics/light.hpp"
#include "engine/graphics/mesh_renderer.hpp"
#include "engine/graphics/particle_system.hpp"
#include "engine/graphics/primitives.hpp"

namespace render {

namespace {

// Normal matrix of the upper 3 × 3 of `m`: its cofactors, which are the inverse transpose up to the
// determinant; the sign of the determinant keeps mirrored objects' normals pointing out.
void NormalMatrix(const Mat4& m, float out[9]) {
  engine::Vector3 c0{m.m[0], m.m[1], m.m[2]}, c1{m.m[4], m.m[5], m.m[6]}, c2{m.m[8], m.m[9], m.m[10]};
  engine::Vector3 n0 = engine::Vector3::Cross(c1, c2), n1 = engine::Vector3::Cross(c2, c0),
                  n2 = engine::Vector3::Cross(c0, c1);
  float det = engine::Vector3::Dot(c0, n0);
  float s = det < 0 ? -1.0f : 1.0f;
  // Rescale so that the largest column is about 1: keeps tiny or huge scales within float range.
  float mag = std::max({std::fabs(n0.x), std::fabs(n0.y), std::fabs(n0.z), std::fabs(n1.x), std::fabs(n1.y),
                        std::fabs(n1.z), std::fabs(n2.x), std::fabs(n2.y), std::fabs(n2.z), 1e-20f});
  s /= mag;
  const engine::Vector3 cols[3] = {n0, n1, n2};
  for (int c = 0; c < 3; ++c) {
    out[c * 3 + 0] = cols[c].x * s;
    out[c * 3 + 1] = cols[c].y * s;
    out[c * 3 + 2] = cols[c].z * s;
  }
}

}  // namespace

Mat4 SceneDrawList::WorldMatrix(const engine::Transform& t) {
  // Each parent's place applied on the left, walking up to the root.
  Mat4 m = Mat4::TRS(t.localPosition(), t.localRotation(), t.localScale());
  for (const engine::Transform* p = t.parent(); p; p = p->parent())
    m = Mat4::TRS(p->localPosition(), p->localRotation(), p->localScale()).AffineMul(m);
  return m;
}

MeshBatch& SceneDrawList::BatchFor(const std::shared_ptr<const engine::Mesh>& mesh, bool lit, bool transparent) {
  // Consecutive renderers often share a mesh: try the last batch first.
  auto same = [&](const MeshBatch& b) { return b.mesh == mesh && b.lit == lit && b.transparent == transparent; };
  if (lastBatch_ < used_ && same(batches_[lastBatch_])) return batches_[lastBatch_];
  for (size_t i = 0; i < used_; ++i)
    if (same(batches_[i])) {
      lastBatch_ = i;
      return batches_[i];
    }
  // The slot that held this mesh last frame has instance storage of its size: take it. A mesh new
  // to the list takes a slot no mesh has used, so that the others keep theirs for when their mesh
  // is in view again.
  size_t pick = batches_.size();
  for (size_t i = used_; i < batches_.size(); ++i) {
    const MeshBatch& s = batches_[i];
    if (s.lastMesh == mesh.get() && s.lit == lit && s.transparent == transparent) {
      pick = i;
      break;
    }
    if (!s.lastMesh && pick == batches_.size()) pick = i;
  }
  if (pick == batches_.size()) batches_.emplace_back();
  if (pick != used_) std::swap(batches_[pick], batches_[used_]);
  MeshBatch& b = batches_[used_];
  b.lastMesh = mesh.get();
  if (auto n = renderersOf_.find(mesh.get()); n != renderersOf_.end() && b.instances.capacity() < n->second)
    b.instances.reserve(n->second);
  b.mesh = mesh;
  b.lit = lit;
  b.transparent = transparent;
  b.instances.clear();
  lastBatch_ = used_++;
  return b;
}

bool SceneDrawList::Visible(const engine::Mesh& mesh, const Mat4& model) const {
  engine::Vector3 centre = model.TransformPoint(mesh.boundsCenter());
  engine::Vector3 e = mesh.boundsExtents();
  float sx = engine::Vector3{model.m[0], model.m[1], model.m[2]}.magnitude();
  float sy = engine::Vector3{model.m[4], model.m[5], model.m[6]}.magnitude();
  float sz = engine::Vector3{model.m[8], model.m[9], model.m[10]}.magnitude();
  float radius = engine::Vector3{e.x * sx, e.y * sy, e.z * sz}.magnitude();
  for (const auto& p : planes_)
    if (p[0] * centre.x + p[1] * centre.y + p[2] * centre.z + p[3] < -radius) return false;
  return true;
}

void SceneDrawList::Build(const CameraView& camera, float aspect, const std::vector<engine::MeshRenderer*>& renderers,
                          const std::vector<engine::Light*>& lights) {
  camera_ = camera;
  viewProjection_ = Mat4::Perspective(camera.fieldOfView, aspect, camera.nearClip, camera.farClip) *
                    Mat4::View(camera.position, camera.rotation);
  // Frustum planes from the rows of the view-projection matrix (inside: a·p + d >= 0).
  const Mat4& vp = viewProjection_;
  for (int i = 0; i < 6; ++i) {
    int row = i / 2;
    float sign = (i % 2) ? -1.0f : 1.0f;
    float len = 0;
    for (int k = 0; k < 4; ++k) planes_[i][k] = vp.at(3, k) + sign * vp.at(row, k);
    len = std::sqrt(planes_[i][0] * planes_[i][0] + planes_[i][1] * planes_[i][1] + planes_[i][2] * planes_[i][2]);
    if (len > 0)
      for (float& v : planes_[i]) v /= len;
  }

  toLight_ = engine::Vector3{-0.3f, 1.0f, -0.5f}.normalized();
  lightColor_ = {0.75f, 0.75f, 0.72f, 1};
  ambient_ = {0.40f, 0.42f, 0.46f, 1};
  for (const engine::Light* l : lights) {
    if (l->type != engine::LightType::Directional || !l->isActiveAndEnabled()) continue;
    toLight_ = -l->transform().forward();
    lightColor_ = {l->color.r * l->intensity, l->color.g * l->intensity, l->color.b * l->intensity, 1};
    ambient_ = l->ambientColor;
    break;
  }

  if (renderers.size() != countedRenderers_) {
    countedRenderers_ = renderers.size();
    renderersOf_.clear();
    for (const engine::MeshRenderer* r : renderers)
      if (r->mesh) ++renderersOf_[r->mesh.get()];
    // A slot for each mesh (and the particles') that may come into view, with some to spare, and
    // each mesh's slot made now with room for all its renderers, before it is first in view.
    batches_.reserve(renderersOf_.size() * 2 + 2);
    for (const engine::MeshRenderer* r : renderers) {
      if (!r->mesh) continue;
      const bool transparent = r->material.color.a < 0.999f;
      auto has = [&](const MeshBatch& b) {
        return b.lastMesh == r->mesh.get() && b.lit == r->material.lit && b.transparent == transparent;
      };
      if (std::any_of(batches_.begin(), batches_.end(), has)) continue;
      MeshBatch& b = batches_.emplace_back();
      b.lastMesh = r->mesh.get();
      b.lit = r->material.lit;
      b.transparent = transparent;
      b.instances.reserve(renderersOf_[r->mesh.get()]);
    }
  }
  for (size_t i = 0; i < used_; ++i) batches_[i].instances.clear();
  used_ = 0;
  lastBatch_ = 0;
  instances_ = 0;
  culled_ = 0;
  particles_ = 0;
  for (const engine::MeshRenderer* r : renderers) {
    if (!r->mesh || r->mesh->triangles.empty()) continue;
    Mat4 model = WorldMatrix(r->transform());
    if (!Visible(*r->mesh, model)) {
      ++culled_;
      continue;
    }
    const engine::Color& c = r->material.color;
    MeshBatch& b = BatchFor(r->mesh, r->material.lit, c.a < 0.999f);
    MeshInstance& inst = b.instances.emplace_back();
    std::copy(std::begin(model.m), std::end(model.m), inst.model);
    NormalMatrix(model, inst.normal);
    inst.color[0] = c.r, inst.color[1] = c.g, inst.color[2] = c.b, inst.color[3] = c.a;
    ++instances_;
  }
  // Batches left over from earlier frames must not keep their meshes alive.
  for (size_t i = used_; i < batches_.size(); ++i) batches_[i].mesh.reset();
}

}  // namespace render

namespace render {

namespace {

// A fixed pseudo-random value in 0..1 for particle `k` and channel `c`: particles look the same every frame.
float Hash(uint32_t k, uint32_t c) {
  uint32_t h = k * 0x9E3779B1u ^ (c + 1) * 0x85EBCA77u;
  h ^= h >> 15;
  h *= 0x2C1B3C6Du;
  h ^= h >> 12;
  return static_cast<float>(h & 0xFFFFFF) / 16777216.0f;
}

}  // namespace

void SceneDrawList::AddParticles(const std::vector<engine::ParticleSystem*>& systems) {
  // Unlit spheres look like round puffs from every side.
  if (!particleMesh_) particleMesh_ = engine::Primitives::Get(engine::PrimitiveType::Sphere);
  size_t alive = 0, most = 0;
  for (const engine::ParticleSystem* ps : systems)
    if (ps->isActiveAndEnabled()) {
      alive += static_cast<size_t>(std::max(0, ps->particleCount()));
      most += static_cast<size_t>(std::max(0.f, std::ceil(ps->emissionRate * ps->startLifetime))) + 1;
    }
  if (alive == 0) return;
  // Room at once for as many particles as the emitters can have alive: the count grows as they warm
  // up, and growing the batch one doubling at a time would allocate in frame after frame.
  if (MeshBatch& b = BatchFor(particleMesh_, false, true); b.instances.capacity() < b.instances.size() + alive)
    b.instances.reserve(b.instances.size() + std::max(alive, most));
  for (const engine::ParticleSystem* ps : systems) {
    int count = ps->particleCount();
    if (count <= 0 || !ps->isActiveAndEnabled()) continue;
    // The newest `count` particles: born emissionRate times a second, alive for startLifetime.
    float t = ps->time(), life = ps->startLifetime, rate = ps->emissionRate;
    auto first = static_cast<uint32_t>(std::ceil(std::max(0.f, t - life) * rate));
    Mat4 emitter = WorldMatrix(ps->transform());
    engine::Vector3 origin = emitter.TransformPoint({});
    MeshBatch& b = BatchFor(particleMesh_, false, true);
    for (int i = 0; i < count; ++i) {
      uint32_t k = first + static_cast<uint32_t>(i);
      float age = t - k / rate;
      if (age < 0 || age > life) continue;
      // Out along the emitter's forward axis in a cone of about 25 degrees.
      float a = Hash(k, 0) * 6.2831853f, r = 0.45f * std::sqrt(Hash(k, 1));
      engine::Vector3 local{std::cos(a) * r, std::sin(a) * r, 1};
      engine::Vector3 dir = (emitter.TransformPoint(local.normalized()) - origin).normalized();
      float speed = ps->startSpeed * (0.7f + 0.6f * Hash(k, 2));
      engine::Vector3 p = origin + dir * (speed * age);
      float size = ps->startSize * (0.8f + 0.4f * Hash(k, 3));
      Mat4 model = Mat4::TRS(p, engine::Quaternion::identity(), {size, size, size});
      if (!Visible(*particleMesh_, model)) continue;
      MeshInstance& inst = b.instances.emplace_back();
      std::copy(std::begin(model.m), std::end(model.m), inst.model);
      NormalMatrix(model, inst.normal);
      const engine::Color& c = ps->startColor;
      float fade = 1 - age / life;
      inst.color[0] = c.r, inst.color[1] = c.g, inst.color[2] = c.b, inst.color[3] = c.a * fade;
      ++instances_;
      ++particles_;
    }
  }
}

}  // namespace render
