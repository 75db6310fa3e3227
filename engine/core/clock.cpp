/*
 * Paces real-time frames against a running deadline, nextFrame_, and builds either kind of clock.
 */
#include "engine/core/clock.hpp"

#include <thread>

namespace engine {

RealClock::RealClock() : start_(std::chrono::steady_clock::now()), nextFrame_(start_) {}

void RealClock::BeginFrame(int targetFrameRate) {
  auto now = std::chrono::steady_clock::now();
  if (targetFrameRate <= 0) {
    // Keeps the deadline current while unpaced, so a target set later does not start from an old
    // one.
    nextFrame_ = now;
    return;
  }
  // At 60 fps this is about 16.7 ms: lateness beyond about 67 ms resets the deadline, and less is
  // made up by shorter waits.
  auto interval = std::chrono::duration_cast<std::chrono::steady_clock::duration>(
      std::chrono::duration<double>(1.0 / targetFrameRate));
  if (now < nextFrame_) {
    std::this_thread::sleep_until(nextFrame_);
    // Oversleeping is not taken for a stall: the difference below becomes zero.
    now = nextFrame_;
  }
  // After a long stall, pace from now rather than rushing to catch up.
  nextFrame_ = (now - nextFrame_ > interval * 4) ? now + interval : nextFrame_ + interval;
}

double RealClock::Now() const {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
}

std::unique_ptr<Clock> MakeClock(bool simulated) {
  if (simulated) return std::make_unique<SimulatedClock>();
  return std::make_unique<RealClock>();
}

}  // namespace engine
