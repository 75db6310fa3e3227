/*
 * Computes a mesh's bounding box from its vertices and checks that its arrays agree in size and
 * index range.
 */
#include "engine/graphics/mesh.hpp"

#include <algorithm>

namespace engine {

void Mesh::RecalculateBounds() {
  if (vertices.empty()) {
    boundsCenter_ = boundsExtents_ = Vector3::zero();
    return;
  }
  // Starting from a real vertex instead of zero keeps the origin from stretching the box.
  Vector3 lo = vertices[0], hi = vertices[0];
  for (const Vector3& v : vertices) {
    lo = {std::min(lo.x, v.x), std::min(lo.y, v.y), std::min(lo.z, v.z)};
    hi = {std::max(hi.x, v.x), std::max(hi.y, v.y), std::max(hi.z, v.z)};
  }
  // Extents are half sizes: x from 1 to 5 gives centre 3 and extent 2.
  boundsCenter_ = (lo + hi) * 0.5f;
  boundsExtents_ = (hi - lo) * 0.5f;
}

bool Mesh::IsValid() const {
  if (normals.size() != vertices.size()) return false;
  if (!colors.empty() && colors.size() != vertices.size()) return false;
  if (triangles.size() % 3 != 0) return false;
  return std::all_of(triangles.begin(), triangles.end(), [&](uint32_t i) { return i < vertices.size(); });
}

}  // namespace engine
