/*
 * Puts the batches of a SceneDrawList on screen with instanced draws. Init must succeed first;
 * then Draw finds or uploads each batch's mesh, packs the instances into one shared buffer and
 * draws each batch from its own byte offset there. Uploaded meshes sit in a map keyed by address
 * that holds them weakly, so the cache keeps no mesh alive, and Preload fills the same map ahead
 * of time. The GL context must be current for all of this, the destructor included.
 */
#include "render/mesh_pass.hpp"

#include <cstddef>
#include <vector>

#include "base/heap_count.hpp"
#include "engine/graphics/mesh.hpp"
#include "engine/graphics/mesh_renderer.hpp"
#include "render/gl.hpp"
#include "render/scene_draw_list.hpp"

namespace render {

namespace {

// The location numbers are shared with the C++ side: 0 to 2 are the fields of Vertex, set up in
// Upload, and 3 to 10 those of MeshInstance, pointed at in Draw. The model matrix takes four of
// them, one per column.
const char* kVertex = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec4 iModel0;
layout(location = 4) in vec4 iModel1;
layout(location = 5) in vec4 iModel2;
layout(location = 6) in vec4 iModel3;
layout(location = 7) in vec3 iNormal0;
layout(location = 8) in vec3 iNormal1;
layout(location = 9) in vec3 iNormal2;
layout(location = 10) in vec4 iColor;
uniform mat4 uViewProj;
out vec3 vNormal;
out vec4 vColor;
void main() {
  mat4 model = mat4(iModel0, iModel1, iModel2, iModel3);
  gl_Position = uViewProj * (model * vec4(aPos, 1.0));
  vNormal = mat3(iNormal0, iNormal1, iNormal2) * aNormal;
  vColor = aColor * iColor;
}
)";

// The normal matrix carries scale and interpolation changes lengths, hence the normalize. With
// uLit 0 the shade is 1. With uLit 1, ambient 0.40 plus light 0.75 met head-on gives 1.15, so a
// white surface is clamped to 1.
const char* kFragment = R"(#version 330 core
in vec3 vNormal;
in vec4 vColor;
uniform vec3 uToLight;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
uniform float uLit;
out vec4 fragColor;
void main() {
  vec3 n = normalize(vNormal);
  float d = max(dot(n, uToLight), 0.0);
  vec3 shade = mix(vec3(1.0), uAmbient + uLightColor * d, uLit);
  fragColor = vec4(min(vColor.rgb * shade, vec3(1.0)), vColor.a);
}
)";

struct Vertex {
  float pos[3];
  float normal[3];
  float color[4];
};

}  // namespace

MeshPass::~MeshPass() {
  for (auto& [key, g] : meshes_) Release(g);
  if (instanceVbo_) glDeleteBuffers(1, &instanceVbo_);
}

bool MeshPass::Init(std::string* error) {
  if (!program_.Build(kVertex, kFragment, error)) return false;
  uViewProj_ = program_.Uniform("uViewProj");
  uToLight_ = program_.Uniform("uToLight");
  uLightColor_ = program_.Uniform("uLightColor");
  uAmbient_ = program_.Uniform("uAmbient");
  uLit_ = program_.Uniform("uLit");
  glGenBuffers(1, &instanceVbo_);
  return true;
}

void MeshPass::Release(GpuMesh& g) {
  base::HeapCount::Aside driver;
  if (g.vao) glDeleteVertexArrays(1, &g.vao);
  if (g.vbo) glDeleteBuffers(1, &g.vbo);
  if (g.ebo) glDeleteBuffers(1, &g.ebo);
  // Zeroes the GL names and the weak pointer: a second Release does nothing, and Upload can refill
  // the same entry.
  g = {};
}

void MeshPass::DropExpired() {
  for (auto it = meshes_.begin(); it != meshes_.end();) {
    if (it->second.source.expired()) {
      Release(it->second);
      it = meshes_.erase(it);
    } else {
      ++it;
    }
  }
}

// The pointer returned stays valid while further meshes are added, since an unordered_map does not
// move its elements; only erasing the entry ends it. Draw relies on this when it collects pointers
// for a frame.
MeshPass::GpuMesh* MeshPass::Upload(const std::shared_ptr<const engine::Mesh>& mesh) {
  auto it = meshes_.find(mesh.get());
  // The address may belong to a newer mesh once the old one is gone: the weak pointer tells.
  if (it != meshes_.end() && it->second.source.lock() == mesh) return &it->second;
  if (it != meshes_.end()) Release(it->second);
  GpuMesh& g = meshes_[mesh.get()];
  g.source = mesh;
  std::vector<Vertex> verts(mesh->vertices.size());
  for (size_t i = 0; i < verts.size(); ++i) {
    const auto& p = mesh->vertices[i];
    const auto& n = mesh->normals[i];
    // White leaves the instance colour unchanged in the shader's product. Normals, and colours if
    // there are some, must be as many as the vertices.
    engine::Color c = mesh->colors.empty() ? engine::Color::white() : mesh->colors[i];
    verts[i] = {{p.x, p.y, p.z}, {n.x, n.y, n.z}, {c.r, c.g, c.b, c.a}};
  }
  base::HeapCount::Aside driver;  // what the driver allocates for the buffers is its own
  glGenVertexArrays(1, &g.vao);
  glGenBuffers(1, &g.vbo);
  glGenBuffers(1, &g.ebo);
  glBindVertexArray(g.vao);
  glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(verts.size() * sizeof(Vertex)), verts.data(), GL_STATIC_DRAW);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, pos)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, normal)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, color)));
  // The vertex array remembers this binding, so it must be bound at this point, and Draw need not
  // bind the index buffer again.
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ebo);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh->triangles.size() * sizeof(uint32_t)),
               mesh->triangles.data(), GL_STATIC_DRAW);
  // The instance attributes advance once per instance, not per vertex. Their pointers are left to
  // Draw, because a batch's offset changes from frame to frame.
  for (GLuint a = 3; a <= 10; ++a) {
    glEnableVertexAttribArray(a);
    glVertexAttribDivisor(a, 1);
  }
  glBindVertexArray(0);
  g.indexCount = static_cast<int>(mesh->triangles.size());
  return &g;
}

void MeshPass::Preload(const std::vector<engine::MeshRenderer*>& renderers) {
  // Only the number of renderers is compared, so this is cheap to call every frame. A mesh swapped
  // in without changing the number is uploaded by Draw when first seen.
  if (renderers.size() == preloaded_) return;
  preloaded_ = renderers.size();
  for (const engine::MeshRenderer* r : renderers)
    if (r->mesh && !r->mesh->triangles.empty()) Upload(r->mesh);
}

void MeshPass::Draw(const SceneDrawList& list) {
  // Comes before the early return, so the sweep also runs while nothing is in view, and before
  // gpuMeshes_ is filled, so it cannot erase an entry this frame points to.
  if (++frames_ % 120 == 0) DropExpired();
  size_t total = list.instanceCount();
  if (total == 0) return;
  // Ours first: where each batch lies in the instance buffer, and its mesh on the GPU.
  std::vector<size_t>& offsets = offsets_;
  if (offsets.capacity() < list.batchCount()) {  // grown to every batch there may be, not to each new count
    offsets.reserve(list.batchSlots());
    gpuMeshes_.reserve(list.batchSlots());
  }
  offsets.assign(list.batchCount(), 0);
  gpuMeshes_.assign(list.batchCount(), nullptr);
  size_t at = 0;
  for (size_t i = 0; i < list.batchCount(); ++i) {
    const auto& inst = list.batch(i).instances;
    // In bytes: an instance is 29 floats, 116 bytes, so batches of 3 and 2 instances start at 0
    // and 348.
    offsets[i] = at;
    // A particle batch is empty when all its particles are out of view. Its mesh pointer stays
    // null, and the draw loop skips it by the same test.
    if (inst.empty()) continue;
    gpuMeshes_[i] = Upload(list.batch(i).mesh);
    at += inst.size() * sizeof(MeshInstance);
  }
  // Then the driver's calls, whose allocations are the driver's.
  base::HeapCount::Aside driver;
  glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
  size_t bytes = total * sizeof(MeshInstance);
  // Half as much again, so slow growth does not resize each frame: 100 instances need 11600 bytes
  // and get 17400, room for 150.
  if (bytes > instanceCapacity_) instanceCapacity_ = bytes * 3 / 2;
  // Orphan the buffer so that the driver need not wait for last frame's draws.
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instanceCapacity_), nullptr, GL_STREAM_DRAW);
  for (size_t i = 0; i < list.batchCount(); ++i) {
    const auto& inst = list.batch(i).instances;
    if (inst.empty()) continue;
    glBufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(offsets[i]),
                    static_cast<GLsizeiptr>(inst.size() * sizeof(MeshInstance)), inst.data());
  }

  glUseProgram(program_.id());
  glUniformMatrix4fv(uViewProj_, 1, GL_FALSE, list.viewProjection().m);
  auto l = list.toLight();
  glUniform3f(uToLight_, l.x, l.y, l.z);
  glUniform3f(uLightColor_, list.lightColor().r, list.lightColor().g, list.lightColor().b);
  glUniform3f(uAmbient_, list.ambient().r, list.ambient().g, list.ambient().b);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  glFrontFace(GL_CW);  // our meshes wind clockwise seen from outside

  for (int pass = 0; pass < 2; ++pass) {
    bool transparent = pass == 1;
    if (transparent) {
      glEnable(GL_BLEND);
      glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
      // Transparent surfaces are still hidden by opaque ones in front, but write no depth and so
      // do not hide each other.
      glDepthMask(GL_FALSE);
    } else {
      glDisable(GL_BLEND);
      glDepthMask(GL_TRUE);
    }
    for (size_t i = 0; i < list.batchCount(); ++i) {
      const MeshBatch& b = list.batch(i);
      if (b.transparent != transparent || b.instances.empty()) continue;
      GpuMesh* g = gpuMeshes_[i];
      glBindVertexArray(g->vao);
      // glVertexAttribPointer records the buffer bound at the time of the call, so this must
      // precede the pointers below.
      glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
      const auto base = offsets[i];
      auto ptr = [&](size_t off) { return reinterpret_cast<void*>(base + off); };
      for (GLuint c = 0; c < 4; ++c)
        glVertexAttribPointer(3 + c, 4, GL_FLOAT, GL_FALSE, sizeof(MeshInstance),
                              ptr(offsetof(MeshInstance, model) + c * 4 * sizeof(float)));
      for (GLuint c = 0; c < 3; ++c)
        glVertexAttribPointer(7 + c, 3, GL_FLOAT, GL_FALSE, sizeof(MeshInstance),
                              ptr(offsetof(MeshInstance, normal) + c * 3 * sizeof(float)));
      glVertexAttribPointer(10, 4, GL_FLOAT, GL_FALSE, sizeof(MeshInstance), ptr(offsetof(MeshInstance, color)));
      glUniform1f(uLit_, b.lit ? 1.0f : 0.0f);
      glDrawElementsInstanced(GL_TRIANGLES, g->indexCount, GL_UNSIGNED_INT, nullptr,
                              static_cast<GLsizei>(b.instances.size()));
    }
  }
  // The transparent pass left depth writes off, and a later glClear of the depth buffer would then
  // have no effect.
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
  glDisable(GL_CULL_FACE);
  glBindVertexArray(0);
}

}  // namespace render
