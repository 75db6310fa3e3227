/*
 * Poses the parts of a shape-built horse in code each frame, taking only the state name, progress
 * and flags from the animators. One running phase drives the legs, the body's bounce, the neck and
 * the rider's bob, so they stay in step. A jump replaces the leg swing with a fixed pose and an
 * arc, and a separate timer drives the rider's fall.
 */
#include "game/race/horse_gait.hpp"

#include <algorithm>
#include <cmath>

#include "engine/animation/animator.hpp"
#include "engine/core/clone_map.hpp"
#include "engine/core/time.hpp"
#include "engine/graphics/mesh_renderer.hpp"
#include "engine/math/quaternion.hpp"

namespace game {

namespace {
constexpr float kTau = 6.2831853f;
}

const engine::MessageTable& HorseGait::Messages() const {
  static const engine::MessageTable table{{"AssignSkin", &HorseGait::AssignSkin}};
  return table;
}

// A clone must pose its own parts, so each reference is remapped here. A reference added to the
// class needs a line here too.
void HorseGait::OnCloned(const engine::CloneMap& map) {
  map.Remap(anim);
  map.Remap(riderAnim);
  map.Remap(model);
  for (auto& leg : legs) map.Remap(leg);
  map.Remap(neck);
  map.Remap(tail);
  map.Remap(rider);
  map.Remap(coat);
}

// The type is ignored: the parts take whatever material the body has at the moment of the call, so
// the body must be dressed first.
void HorseGait::AssignSkin(int32_t) {
  auto* body = coat.get();
  if (!body) return;
  auto dress = [&](engine::GameObject* part) {
    if (part)
      for (auto* r : part->GetComponentsInChildren<engine::MeshRenderer>(true)) r->material = body->material;
  };
  for (auto& leg : legs) dress(leg.get());
  dress(neck.get());
}

void HorseGait::LateUpdate() {
  auto* a = anim.get();
  if (!a) return;
  const float dt = engine::Time::deltaTime();
  const engine::AnimatorStateInfo state = a->GetCurrentAnimatorStateInfo(0);
  const bool running = state.IsName("Run") || state.IsName("Die");
  const bool jumping = state.IsName("Jump");
  // The phase holds still outside gallop and jump. At playback speed 1 it completes a full turn in
  // strideLength seconds, and the fmod keeps it small on long runs.
  if (running || jumping) phase_ = std::fmod(phase_ + dt * a->speed * kTau / strideLength, kTau);

  float swing = running ? 38.0f : 0.0f;
  float lift = running ? 0.07f * std::fabs(std::sin(phase_)) : 0.0f;
  float pitch = 0;
  if (jumping) {
    const float t = std::clamp(state.normalizedTime, 0.0f, 1.0f);
    // A parabola over the jump's progress: 0 at both ends and the full jumpHeight at t = 0.5. The
    // pitch beside it goes from -18 degrees through 0 to +18.
    lift = jumpHeight * 4 * t * (1 - t);
    pitch = -18 * std::cos(t * 3.14159265f);
  }
  if (auto* mo = model.get()) {
    engine::Transform* m = &mo->transform();
    m->SetLocalPosition({0, lift, 0});
    m->SetLocalRotation(engine::Quaternion::Euler(pitch, 0, 0));
  }
  // In radians: the forelegs swing almost together, and the hind pair follows about half a cycle
  // later.
  const float offsets[4] = {0.0f, 0.35f, 3.3f, 3.65f};
  for (size_t i = 0; i < legs.size(); ++i) {
    auto* lo = legs[i].get();
    if (!lo) continue;
    engine::Transform* leg = &lo->transform();
    float angle = swing * std::sin(phase_ + offsets[i]);
    if (jumping) angle = i < 2 ? -55.0f : 45.0f;  // forelegs tucked, hind legs stretched
    leg->SetLocalRotation(engine::Quaternion::Euler(angle, 0, 0));
  }
  if (auto* n = neck.get())
    n->transform().SetLocalRotation(engine::Quaternion::Euler(running ? 6 * std::sin(phase_ * 1 + 1.2f) : 0, 0, 0));
  if (auto* t = tail.get())
    t->transform().SetLocalRotation(engine::Quaternion::Euler(running || jumping ? 35.0f : 10.0f, 0, 0));
  if (auto* ro = rider.get()) {
    engine::Transform* r = &ro->transform();
    const engine::Animator* ra = riderAnim.get() ? riderAnim.get() : a;
    const bool falling = ra->GetBool("die");
    // The timer restarts from 0 as soon as the flag clears, which puts the rider upright again.
    fall_ = falling ? fall_ + dt : 0;
    const float lean = running || jumping ? 24.0f : 6.0f;
    const float bob = running ? 0.05f * std::sin(phase_ * 2) : 0.0f;
    // The rider rolls 90 degrees per second and stops at 80, after about 0.9 s. By then the
    // offsets below have moved him 0.48 sideways and 0.32 down.
    const float roll = std::min(fall_ * 90.0f, 80.0f);
    r->SetLocalRotation(engine::Quaternion::Euler(lean, 0, roll));
    r->SetLocalPosition({roll * 0.006f, 1.62f + bob - roll * 0.004f, 0.05f});
  }
}

}  // namespace game
