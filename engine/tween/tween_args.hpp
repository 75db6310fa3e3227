#pragma once

#include <functional>
#include <string>

#include "engine/core/ref.hpp"
#include "engine/math/vector3.hpp"
#include "engine/tween/ease_type.hpp"

namespace engine {

class GameObject;

// What a move tween does. When it lands, the named operation `onComplete` runs on
// `oncompletetarget` (a named message, like SendMessage; the moved object when no target is given)
// and then `onCompleteAction`; either may start the next tween.
struct TweenArgs {
  Vector3 position;  // where to go (world space, or local with isLocal)
  float time = 1;    // seconds of game time
  float delay = 0;
  EaseType easetype = EaseType::linear;
  bool isLocal = false;
  std::string onComplete;
  Ref<GameObject> oncompletetarget;
  std::function<void()> onCompleteAction;
};

}  // namespace engine
