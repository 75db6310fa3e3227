#pragma once

#include "engine/tween/tween_args.hpp"

namespace engine {

class GameObject;

// Tweens of the world current on this thread (see TweenSystem).
struct Tween {
  // Moves `target` to args.position in args.time; a move already running on it stops first.
  static void MoveTo(GameObject* target, TweenArgs args);
  static void MoveTo(GameObject* target, Vector3 position, float time, EaseType ease = EaseType::linear);
  static void Stop(GameObject* target);
  static bool IsTweening(const GameObject* target);
};

}  // namespace engine
