/*
 * Advances the clocks once per frame by elapsed time clamped to 0..kMaxDelta, so a 2-second stall
 * adds only 1/3 second.
 */
#include "engine/core/frame_time.hpp"

#include <algorithm>

namespace engine {

void FrameTime::BeginFrame(double elapsed) {
  double dt = std::min(std::max(0.0, elapsed), kMaxDelta);
  ++frameCount_;
  unscaledDeltaTime_ = static_cast<float>(dt);
  unscaledTime_ += dt;
  deltaTime_ = static_cast<float>(dt * timeScale_);
  time_ += dt * timeScale_;
}

}  // namespace engine
