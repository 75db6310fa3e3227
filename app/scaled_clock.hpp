#pragma once

#include "engine/core/clock.hpp"

namespace app {

// Real time run `scale` times faster, for tests that race real processes against a server on the
// same scale: frames are paced in real time, and each one moves the game on `scale` times as far.
class ScaledRealClock : public engine::Clock {
 public:
  explicit ScaledRealClock(double scale) : scale_(scale) {}
  void BeginFrame(int targetFrameRate) override { real_.BeginFrame(targetFrameRate); }
  double Now() const override { return real_.Now() * scale_; }
  bool simulated() const override { return false; }

 private:
  engine::RealClock real_;
  double scale_;
};

}  // namespace app
