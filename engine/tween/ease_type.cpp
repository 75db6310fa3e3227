/*
 * Maps a share of time to a share of the way, clamping the input to 0..1 first.
 */
#include "engine/tween/ease_type.hpp"

#include <algorithm>
#include <cmath>

namespace engine {

float Ease(EaseType type, float t) {
  t = std::clamp(t, 0.f, 1.f);
  switch (type) {
    case EaseType::linear: return t;
    // Half a cosine wave: 0.25 gives about 0.146, 0.5 gives 0.5 and 1 gives 1.
    case EaseType::easeInOutSine: return -0.5f * (std::cos(3.14159265358979f * t) - 1);
  }
  return t;
}

}  // namespace engine
