#pragma once

#include <vector>

#include "engine/core/system.hpp"

namespace engine {

class Animator;

// Advances the animators of a world after the components' LateUpdate.
class AnimationSystem : public System {
 public:
  void LateUpdate() override;
  void OnComponentDestroyed(Component& c) override;
  void Register(Animator& a);

 private:
  std::vector<Animator*> animators_;
};

}  // namespace engine
