#pragma once

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "render/gl_program.hpp"

namespace engine {
class Mesh;
class MeshRenderer;
}  // namespace engine

namespace render {

class SceneDrawList;

// Draws a SceneDrawList with OpenGL: one instanced call per batch, opaque batches first, then the
// transparent ones blended over them. Meshes are uploaded on first sight and dropped once the last
// renderer that used them is gone.
class MeshPass {
 public:
  MeshPass() = default;
  ~MeshPass();
  MeshPass(const MeshPass&) = delete;
  MeshPass& operator=(const MeshPass&) = delete;

  bool Init(std::string* error);
  void Draw(const SceneDrawList& list);
  // Puts the renderers' meshes on the GPU, seen or not: a mesh that comes into view later is
  // then drawn without an upload in that frame.
  void Preload(const std::vector<engine::MeshRenderer*>& renderers);
  size_t uploadedMeshes() const { return meshes_.size(); }

 private:
  struct GpuMesh {
    std::weak_ptr<const engine::Mesh> source;
    unsigned vao = 0, vbo = 0, ebo = 0;
    int indexCount = 0;
  };
  GpuMesh* Upload(const std::shared_ptr<const engine::Mesh>& mesh);
  size_t preloaded_ = static_cast<size_t>(-1);  // the renderers there were at the last Preload
  void Release(GpuMesh& g);
  void DropExpired();

  GlProgram program_;
  int uViewProj_ = -1, uToLight_ = -1, uLightColor_ = -1, uAmbient_ = -1, uLit_ = -1;
  unsigned instanceVbo_ = 0;
  size_t instanceCapacity_ = 0;
  std::unordered_map<const engine::Mesh*, GpuMesh> meshes_;
  unsigned frames_ = 0;
  std::vector<size_t> offsets_;
  std::vector<GpuMesh*> gpuMeshes_;  // of each batch this frame
};

}  // namespace render
