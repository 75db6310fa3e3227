/*
 * Spins the object and slides an optional particle while the animation is switched on. The message
 * table exposes Start and Stop by name, they flip animating_, and Update does nothing until it is
 * set.
 */
#include "game/login/loading_animation.hpp"

#include "engine/core/game_object.hpp"
#include "engine/core/time.hpp"
#include "engine/math/quaternion.hpp"

namespace game {

const engine::MessageTable& LoadingAnimation::Messages() const {
  static const engine::MessageTable table{{"StartLoaderAnimation", &LoadingAnimation::StartLoaderAnimation},
                                          {"StopLoaderAnimation", &LoadingAnimation::StopLoaderAnimation}};
  return table;
}

void LoadingAnimation::Awake() {
  self_ = &transform();
  if (Particles) {
    particle_ = &Particles->transform();
    particleStart_ = particle_->position();
  }
}

void LoadingAnimation::Update() {
  if (!animating_) return;
  const float dt = engine::Time::deltaTime();
  self_->Rotate(engine::Vector3(0, 0, Speed * dt));
  if (particle_ && Particles) {
    // MoveTowards stops exactly at offset_. From a local position of zero, 0.5 units at 0.5 units
    // per second take about one second, whatever the frame rate.
    particle_->SetLocalPosition(engine::Vector3::MoveTowards(particle_->localPosition(), offset_, Radius * dt));
  }
}

void LoadingAnimation::StartLoaderAnimation() {
  animating_ = true;
  offset_ = engine::Vector3(0.5f, 0, 0);
  if (Particles) Particles->SetActive(true);
}

void LoadingAnimation::StopLoaderAnimation() {
  animating_ = false;
  if (Particles) {
    Particles->SetActive(false);
    if (particle_) particle_->SetPosition(particleStart_);
  }
}

}  // namespace game
