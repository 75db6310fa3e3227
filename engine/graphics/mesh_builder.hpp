#pragma once

#include <memory>

#include "engine/graphics/mesh.hpp"
#include "engine/math/color.hpp"
#include "engine/math/quaternion.hpp"
#include "engine/math/vector3.hpp"

namespace engine {

// Builds one mesh out of several placed and coloured parts (a horse out of boxes and capsules), so
// that a model with many parts is one renderer and one draw.
class MeshBuilder {
 public:
  // Adds `part` scaled, then rotated, then moved, with every vertex coloured `color`.
  MeshBuilder& Add(const Mesh& part, Vector3 position, Quaternion rotation = Quaternion::identity(),
                   Vector3 scale = Vector3::one(), Color color = Color::white());
  std::shared_ptr<const Mesh> Build();
  const Mesh& mesh() const { return mesh_; }

 private:
  Mesh mesh_;
};

}  // namespace engine
