#pragma once

#include "engine/core/component.hpp"
#include "engine/math/color.hpp"

namespace engine {

// An effect that emits particles (dust under the hooves, the nitro flame). The engine keeps its
// play state and clock; the renderer draws particles from `time()` and the emission values, so a
// paused system freezes where it is and a stopped one shows nothing.
class ParticleSystem : public Component {
 public:
  bool playOnAwake = true;
  bool loop = true;
  float duration = 5;       // seconds of one emission cycle
  float startLifetime = 1;  // seconds a particle lives
  float startSpeed = 2;
  float startSize = 0.3f;
  Color startColor = Color::white();
  float emissionRate = 20;  // particles per second
  float simulationSpeed = 1;

  void Play();
  void Pause();
  // Stops emitting; with clear, removes the live particles at once too.
  void Stop(bool clear = false);
  void Clear();
  bool isPlaying() const { return playing_ && !paused_; }
  bool isPaused() const { return paused_; }
  bool isStopped() const { return !playing_ && !paused_; }
  bool isEmitting() const { return isPlaying() && (loop || time_ < duration); }
  // Seconds since Play, on game time × simulationSpeed.
  float time() const { return time_; }
  // Particles alive now (for the renderer and tests).
  int particleCount() const;

  void Awake() override;
  void Update() override;

 private:
  bool playing_ = false;
  bool paused_ = false;
  float time_ = 0;
  float stoppedAt_ = -1;  // time when emission stopped; live particles fade out after it
};

}  // namespace engine
