#include "engine/graphics/particle_system.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/world.hpp"

namespace engine {

void ParticleSystem::Awake() {
  if (playOnAwake) Play();
}

void ParticleSystem::Play() {
  if (paused_) {  // resumes where it was
    paused_ = false;
    playing_ = true;
    return;
  }
  if (playing_) return;
  playing_ = true;
  time_ = 0;
  stoppedAt_ = -1;
}

void ParticleSystem::Pause() {
  if (!playing_) return;
  paused_ = true;
}

void ParticleSystem::Stop(bool clear) {
  if (playing_ || paused_) stoppedAt_ = time_;
  playing_ = false;
  paused_ = false;
  if (clear) Clear();
}

void ParticleSystem::Clear() { stoppedAt_ = time_ - startLifetime; }

void ParticleSystem::Update() {
  if (paused_) return;
  // After a stop the live particles still age out (for the renderer's fade).
  if (!playing_ && stoppedAt_ < 0) return;
  time_ += World::Current().frameTime().deltaTime() * simulationSpeed;
  if (playing_ && !loop && time_ >= duration + startLifetime) {
    playing_ = false;
    stoppedAt_ = duration;
  }
}

int ParticleSystem::particleCount() const {
  if (startLifetime <= 0 || emissionRate <= 0) return 0;
  float emitEnd = stoppedAt_ >= 0 ? stoppedAt_ : (loop ? time_ : std::min(time_, duration));
  if (!playing_ && !paused_ && stoppedAt_ < 0) return 0;
  // Particles born in the last `startLifetime` seconds of the emission window are alive.
  float from = std::max(0.f, time_ - startLifetime);
  float alive = std::max(0.f, emitEnd - from);
  return static_cast<int>(std::floor(alive * emissionRate));
}

}  // namespace engine
