#pragma once

#include <array>

#include "engine/core/component.hpp"
#include "engine/core/ref.hpp"

namespace engine {
class Animator;
class MeshRenderer;
}  // namespace engine

namespace game {

// Poses a horse built from shapes by its animator's state: the legs swing in the gallop, the body
// rises over a jump, the rider leans into the gallop and slides off in a fall. Legs take the coat
// colour whenever the horse is dressed.
class HorseGait : public engine::Component {
 public:
  engine::Ref<engine::Animator> anim;
  engine::Ref<engine::Animator> riderAnim;              // the rider's own animator, when it has one
  engine::Ref<engine::GameObject> model;                // everything that rises in a jump
  std::array<engine::Ref<engine::GameObject>, 4> legs;  // front left, front right, hind left, hind right
  engine::Ref<engine::GameObject> neck;
  engine::Ref<engine::GameObject> tail;
  engine::Ref<engine::GameObject> rider;
  engine::Ref<engine::MeshRenderer> coat;  // the body, whose colour the legs take
  float strideLength = 0.45f;              // seconds of one stride at playback speed 1
  float jumpHeight = 1.3f;

  void AssignSkin(int32_t type);
  void LateUpdate() override;
  void OnCloned(const engine::CloneMap& map) override;

  const engine::MessageTable& Messages() const override;

 private:
  float phase_ = 0;
  float fall_ = 0;  // seconds into the rider's fall
};

}  // namespace game
