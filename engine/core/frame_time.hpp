#pragma once

#include <cstdint>

namespace engine {

// The times of one world's frames: game time (scaled), unscaled time, the fixed-step clock, the
// frame count and the target frame rate. The world moves it on once per frame.
class FrameTime {
 public:
  // A long stall never becomes a huge step of game time.
  static constexpr double kMaxDelta = 1.0 / 3.0;
  // At most this many fixed steps run in one frame; the rest of a longer frame is dropped.
  static constexpr int kMaxFixedStepsPerFrame = 16;

  double time() const { return time_; }
  float deltaTime() const { return inFixedStep_ ? fixedDeltaTime_ : deltaTime_; }
  double unscaledTime() const { return unscaledTime_; }
  float unscaledDeltaTime() const { return unscaledDeltaTime_; }
  double fixedTime() const { return fixedTime_; }
  float fixedDeltaTime() const { return fixedDeltaTime_; }
  void SetFixedDeltaTime(float dt) { fixedDeltaTime_ = dt; }
  float timeScale() const { return timeScale_; }
  void SetTimeScale(float s) { timeScale_ = s < 0 ? 0 : s; }
  uint64_t frameCount() const { return frameCount_; }
  int targetFrameRate() const { return targetFrameRate_; }
  void SetTargetFrameRate(int fps) { targetFrameRate_ = fps; }

  // Starts a frame `elapsed` seconds of real time after the last one.
  void BeginFrame(double elapsed);
  // Runs `step` once for every fixed step that is due in this frame.
  template <class Step>
  void RunFixedSteps(Step&& step) {
    fixedAccumulator_ += deltaTime_;
    int steps = 0;
    while (fixedAccumulator_ + 1e-7 >= fixedDeltaTime_ && steps < kMaxFixedStepsPerFrame) {
      fixedAccumulator_ -= fixedDeltaTime_;
      fixedTime_ += fixedDeltaTime_;
      ++steps;
      inFixedStep_ = true;
      step(fixedDeltaTime_);
      inFixedStep_ = false;
    }
    if (steps == kMaxFixedStepsPerFrame) fixedAccumulator_ = 0;
  }

 private:
  double time_ = 0, unscaledTime_ = 0, fixedTime_ = 0, fixedAccumulator_ = 0;
  float deltaTime_ = 0, unscaledDeltaTime_ = 0, fixedDeltaTime_ = 0.02f, timeScale_ = 1;
  bool inFixedStep_ = false;
  uint64_t frameCount_ = 0;
  int targetFrameRate_ = 60;
};

}  // namespace engine
