/*
 * Keeps unowned pointers to animators and advances the active, enabled ones by the frame's delta
 * time. An animator registers at each enable, so duplicates are skipped; it leaves the list when
 * destroyed, not when disabled.
 */
#include "engine/animation/animation_system.hpp"

#include <algorithm>

#include "engine/animation/animator.hpp"
#include "engine/core/world.hpp"

namespace engine {

void AnimationSystem::Register(Animator& a) {
  if (std::find(animators_.begin(), animators_.end(), &a) == animators_.end()) animators_.push_back(&a);
}

void AnimationSystem::OnComponentDestroyed(Component& c) {
  if (auto* a = dynamic_cast<Animator*>(&c)) std::erase(animators_, a);
}

void AnimationSystem::LateUpdate() {
  float dt = World::Current().frameTime().deltaTime();
  for (size_t i = 0; i < animators_.size(); ++i)
    if (animators_[i]->isActiveAndEnabled()) animators_[i]->Advance(dt);
}

}  // namespace engine
