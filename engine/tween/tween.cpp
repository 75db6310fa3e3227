/*
 * Static front of the move tweens: each call checks its target for null, then hands it to the
 * TweenSystem of the target's own world.
 */
#include "engine/tween/tween.hpp"

#include "engine/core/game_object.hpp"
#include "engine/core/world.hpp"
#include "engine/platform/log.hpp"
#include "engine/tween/tween_system.hpp"

namespace engine {

void Tween::MoveTo(GameObject* target, TweenArgs args) {
  // Must come first, because the world is reached through the target.
  if (!target || target->destroyed()) {
    LogWarning("Tween.MoveTo was given no object to move");
    return;
  }
  target->world().GetSystem<TweenSystem>().MoveTo(*target, std::move(args));
}

// Fields not given here keep their TweenArgs defaults: no delay, world space and no completion.
void Tween::MoveTo(GameObject* target, Vector3 position, float time, EaseType ease) {
  TweenArgs a;
  a.position = position;
  a.time = time;
  a.easetype = ease;
  MoveTo(target, std::move(a));
}

void Tween::Stop(GameObject* target) {
  if (target) target->world().GetSystem<TweenSystem>().Stop(*target);
}

bool Tween::IsTweening(const GameObject* target) {
  return target && target->world().GetSystem<TweenSystem>().IsTweening(*target);
}

}  // namespace engine
