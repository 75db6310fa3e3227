#pragma once

#include <chrono>
#include <memory>

namespace engine {

// The source of frame times. The world asks it to start each frame and then reads the time.
class Clock {
 public:
  virtual ~Clock() = default;
  // Blocks (real clock) until the next frame may start, given the target frame rate (<= 0: none).
  virtual void BeginFrame(int targetFrameRate) = 0;
  // Seconds since the clock was made.
  virtual double Now() const = 0;
  virtual bool simulated() const = 0;
};

// Real time, paced at the target frame rate: for the window and headless runs.
class RealClock : public Clock {
 public:
  RealClock();
  void BeginFrame(int targetFrameRate) override;
  double Now() const override;
  bool simulated() const override { return false; }

 private:
  std::chrono::steady_clock::time_point start_;
  std::chrono::steady_clock::time_point nextFrame_;
};

// Fixed frames of `frameSeconds` (1/60 s by default) that run as fast as they can: for tests and
// benchmarks, so that a long race takes milliseconds and every run is the same.
class SimulatedClock : public Clock {
 public:
  explicit SimulatedClock(double frameSeconds = 1.0 / 60.0) : frame_(frameSeconds) {}
  void BeginFrame(int) override { now_ += frame_; }
  double Now() const override { return now_; }
  bool simulated() const override { return true; }
  // Moves the clock on without a frame (a stall of the device, say).
  void Advance(double seconds) { now_ += seconds; }

 private:
  double frame_;
  double now_ = 0;
};

std::unique_ptr<Clock> MakeClock(bool simulated);

}  // namespace engine
