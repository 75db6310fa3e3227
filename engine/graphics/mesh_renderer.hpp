#pragma once

#include <memory>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/graphics/mesh.hpp"
#include "engine/math/color.hpp"

namespace engine {

// How a surface looks: its colour (multiplied with the mesh's vertex colours) and whether the light
// shades it.
struct Material {
  Color color = Color::white();
  bool lit = true;
};

// Draws a mesh at its object's place. Only renderers that are enabled on objects active in the
// hierarchy are drawn: turning a parent off hides every renderer below it.
class MeshRenderer : public Component {
 public:
  MeshRenderer() = default;
  explicit MeshRenderer(std::shared_ptr<const Mesh> m, Color color = Color::white()) : mesh(std::move(m)) {
    material.color = color;
  }
  MeshRenderer(const MeshRenderer& o) : Component(o), mesh(o.mesh), material(o.material) {}

  std::shared_ptr<const Mesh> mesh;
  Material material;

  void OnEnable() override;
  void OnDisable() override;

  // The renderers to draw in the world current on this thread, in the order they were enabled.
  static const std::vector<MeshRenderer*>& Visible();

 private:
  size_t slot_ = static_cast<size_t>(-1);
};

}  // namespace engine
