#pragma once

namespace engine {

// Easing curves of a tween: the share of the way done at a share of the time.
enum class EaseType { linear, easeInOutSine };

float Ease(EaseType type, float t);

}  // namespace engine
