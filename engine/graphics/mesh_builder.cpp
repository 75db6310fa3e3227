#include "engine/graphics/mesh_builder.hpp"

#include <utility>

namespace engine {

MeshBuilder& MeshBuilder::Add(const Mesh& part, Vector3 position, Quaternion rotation, Vector3 scale, Color color) {
  auto base = static_cast<uint32_t>(mesh_.vertices.size());
  auto safe = [](float v) { return v == 0 ? 1e-6f : v; };
  Vector3 inv{1 / safe(scale.x), 1 / safe(scale.y), 1 / safe(scale.z)};
  bool mirrored = scale.x * scale.y * scale.z < 0;
  for (size_t i = 0; i < part.vertices.size(); ++i) {
    mesh_.vertices.push_back(position + rotation * Vector3::Scale(scale, part.vertices[i]));
    // Normals go through the inverse transpose: for a scale that is its inverse.
    mesh_.normals.push_back((rotation * Vector3::Scale(inv, part.normals[i])).normalized());
    Color c = part.colors.empty() ? Color::white() : part.colors[i];
    mesh_.colors.push_back({c.r * color.r, c.g * color.g, c.b * color.b, c.a * color.a});
  }
  for (size_t t = 0; t + 2 < part.triangles.size(); t += 3) {
    uint32_t a = part.triangles[t], b = part.triangles[t + 1], c = part.triangles[t + 2];
    // A mirroring scale turns the winding over; swap to keep the faces pointing out.
    if (mirrored) std::swap(b, c);
    mesh_.triangles.insert(mesh_.triangles.end(), {base + a, base + b, base + c});
  }
  return *this;
}

std::shared_ptr<const Mesh> MeshBuilder::Build() {
  mesh_.RecalculateBounds();
  auto out = std::make_shared<const Mesh>(std::move(mesh_));
  mesh_ = Mesh{};
  return out;
}

}  // namespace engine
