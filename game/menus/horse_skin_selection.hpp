#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/ref.hpp"
#include "engine/graphics/mesh_renderer.hpp"

namespace game {

// Dresses a horse model for its type and announces the type's base speed ("SpeedVariation") to
// the horse's other components.
class HorseSkinSelection : public engine::Component {
 public:
  engine::Ref<engine::MeshRenderer> horsemesh;
  engine::Ref<engine::MeshRenderer> jokeymesh;
  // One material per type; filled from the type table unless the scene sets its own.
  std::vector<engine::Material> horsematerial;
  std::vector<engine::Material> jokeymaterial;

  HorseSkinSelection();

  // A type the table does not know is logged and dressed as type 0.
  void AssignSkin(int32_t type);

  // A copy of a horse dresses its own meshes, not the template's.
  void OnCloned(const engine::CloneMap& map) override;

  const engine::MessageTable& Messages() const override;
};

}  // namespace game
