#pragma once

#include <vector>

#include "engine/core/component.hpp"
#include "engine/math/color.hpp"

namespace engine {

enum class LightType { Directional };

// A light of the scene. A directional light shines along its object's forward direction; the
// renderer uses the first active one, and a fixed light from above when the scene has none.
class Light : public Component {
 public:
  Light() = default;
  Light(const Light& o)
      : Component(o), type(o.type), color(o.color), intensity(o.intensity), ambientColor(o.ambientColor) {}

  LightType type = LightType::Directional;
  Color color = Color::white();
  float intensity = 1.0f;
  // Light that reaches every surface, also the ones turned away.
  Color ambientColor{0.38f, 0.40f, 0.45f, 1};

  void OnEnable() override;
  void OnDisable() override;

  // The active lights in the world current on this thread, in the order they were enabled.
  static const std::vector<Light*>& Active();
};

}  // namespace engine
