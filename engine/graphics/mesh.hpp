#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/math/color.hpp"
#include "engine/math/vector3.hpp"

namespace engine {

// Triangles with one normal (and optionally one colour) per vertex. Meshes are built once and then
// shared read-only between renderers (std::shared_ptr<const Mesh>); the renderer uploads each mesh
// to the GPU the first time it draws it.
class Mesh {
 public:
  std::vector<Vector3> vertices;
  std::vector<Vector3> normals;     // same count as vertices
  std::vector<Color> colors;        // empty (all white) or the same count as vertices
  std::vector<uint32_t> triangles;  // three indices per triangle, wound clockwise seen from outside

  // Axis-aligned box around the vertices, in the mesh's own space; RecalculateBounds sets it.
  Vector3 boundsCenter() const { return boundsCenter_; }
  Vector3 boundsExtents() const { return boundsExtents_; }
  void RecalculateBounds();

  size_t vertexCount() const { return vertices.size(); }
  size_t triangleCount() const { return triangles.size() / 3; }
  // Normals, colours and indices agree with the vertices.
  bool IsValid() const;

 private:
  Vector3 boundsCenter_{};
  Vector3 boundsExtents_{};
};

}  // namespace engine
