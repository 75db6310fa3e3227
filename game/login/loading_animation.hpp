#pragma once

#include "engine/core/component.hpp"
#include "engine/core/ref.hpp"
#include "engine/math/vector3.hpp"

namespace engine {
class GameObject;
class Transform;
}  // namespace engine

namespace game {

// The spinner of the connecting overlay: turns its own transform and swings a particle out to a
// small offset while it animates.
class LoadingAnimation : public engine::Component {
 public:
  static constexpr float Speed = 360;  // degrees per second
  static constexpr float Radius = 0.5f;

  engine::Ref<engine::GameObject> Particles;

  void Awake() override;
  void Update() override;
  void StartLoaderAnimation();
  void StopLoaderAnimation();
  bool animating() const { return animating_; }
  const engine::MessageTable& Messages() const override;

 private:
  engine::Vector3 offset_;
  engine::Transform* self_ = nullptr;
  engine::Transform* particle_ = nullptr;
  engine::Vector3 particleStart_;
  bool animating_ = false;
};

}  // namespace game
