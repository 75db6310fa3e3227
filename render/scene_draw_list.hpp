#pragma once

#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/graphics/mesh.hpp"
#include "render/camera_view.hpp"
#include "render/mat4.hpp"

namespace engine {
class MeshRenderer;
class Light;
class ParticleSystem;
class Transform;
}  // namespace engine

namespace render {

// One drawn copy of a mesh: where it is, how its normals turn and its colour.
struct MeshInstance {
  float model[16];
  float normal[9];
  float color[4];
};

// Every instance of one mesh with one kind of material, drawn with a single instanced call.
struct MeshBatch {
  std::shared_ptr<const engine::Mesh> mesh;
  bool lit = true;
  bool transparent = false;
  std::vector<MeshInstance> instances;
  const engine::Mesh* lastMesh = nullptr;  // the mesh of the batch's last frame (its storage fits it)
};

// The 3D part of a frame as plain data: camera matrices, light, and the visible renderers grouped by
// mesh. Building it touches no GL, so it can be measured and tested on its own; the vectors are
// kept from frame to frame so that a steady scene allocates nothing.
class SceneDrawList {
 public:
  void Build(const CameraView& camera, float aspect, const std::vector<engine::MeshRenderer*>& renderers,
             const std::vector<engine::Light*>& lights);
  // Adds the live particles of these systems as small unlit spheres (after Build).
  void AddParticles(const std::vector<engine::ParticleSystem*>& systems);
  size_t particleCount() const { return particles_; }

  const Mat4& viewProjection() const { return viewProjection_; }
  const CameraView& camera() const { return camera_; }
  // Unit vector towards the light, its colour (times intensity) and the ambient light.
  const engine::Vector3& toLight() const { return toLight_; }
  const engine::Color& lightColor() const { return lightColor_; }
  const engine::Color& ambient() const { return ambient_; }

  // Batches in use this frame are the first batchCount(); later ones are kept for reuse.
  size_t batchCount() const { return used_; }
  // Batches made so far, in use or kept for their mesh: no frame uses more than these.
  size_t batchSlots() const { return batches_.size(); }
  const MeshBatch& batch(size_t i) const { return batches_[i]; }
  size_t instanceCount() const { return instances_; }
  size_t culledCount() const { return culled_; }

  // The world matrix of a transform, composed from its parents' local places.
  static Mat4 WorldMatrix(const engine::Transform& t);

 private:
  MeshBatch& BatchFor(const std::shared_ptr<const engine::Mesh>& mesh, bool lit, bool transparent);
  bool Visible(const engine::Mesh& mesh, const Mat4& model) const;

  CameraView camera_;
  Mat4 viewProjection_;
  float planes_[6][4] = {};
  engine::Vector3 toLight_{0, 1, 0};
  engine::Color lightColor_ = engine::Color::white();
  engine::Color ambient_{0.4f, 0.4f, 0.4f, 1};
  std::vector<MeshBatch> batches_;
  size_t used_ = 0;
  size_t lastBatch_ = 0;
  size_t instances_ = 0;
  size_t culled_ = 0;
  size_t particles_ = 0;
  std::shared_ptr<const engine::Mesh> particleMesh_;
  // Renderers of each mesh, counted when the renderers change: a batch is given room for all of
  // them at once, not grown frame after frame as more come into view.
  std::unordered_map<const engine::Mesh*, size_t> renderersOf_;
  size_t countedRenderers_ = static_cast<size_t>(-1);
};

}  // namespace render
