/*
 * Moves objects to their positions over game time, with one list entry per tween. Starting a move
 * stops older ones on the same object and appends an entry. Each update advances the entries,
 * places the objects and marks finished or orphaned entries as stopped. Marked entries are erased
 * after the loop, and only then do completions run, from a separate list.
 */
#include "engine/tween/tween_system.hpp"

#include <cmath>

#include "engine/core/game_object.hpp"
#include "engine/core/world.hpp"
#include "engine/platform/log.hpp"

namespace engine {

namespace {
Vector3 PositionOf(const GameObject& o, bool local) {
  return local ? o.transform().localPosition() : o.transform().position();
}
void Place(GameObject& o, bool local, Vector3 p) {
  if (local) o.transform().SetLocalPosition(p);
  else o.transform().SetPosition(p);
}
}  // namespace

void TweenSystem::MoveTo(GameObject& target, TweenArgs args) {
  Stop(target);
  // Negative, infinite or NaN times become 0, so the tween lands as soon as its delay is over.
  if (!std::isfinite(args.time) || args.time < 0) args.time = 0;
  if (!std::isfinite(args.delay) || args.delay < 0) args.delay = 0;
  Running r;
  r.target = &target;
  r.ownTarget = static_cast<bool>(args.oncompletetarget);
  r.args = std::move(args);
  tweens_.push_back(std::move(r));
}

void TweenSystem::Stop(const GameObject& target) {
  for (auto& t : tweens_)
    if (t.target.get() == &target) t.stopped = true;
  // While Update walks the list by index, entries are only marked; erasing would shift them under
  // a loop whose end was fixed beforehand.
  if (!updating_) std::erase_if(tweens_, [](const Running& t) { return t.stopped; });
}

bool TweenSystem::IsTweening(const GameObject& target) const {
  for (auto& t : tweens_)
    if (!t.stopped && t.target.get() == &target) return true;
  return false;
}

void TweenSystem::Update() {
  float dt = World::Current().frameTime().deltaTime();
  std::vector<Running> landed;
  updating_ = true;
  // Tweens started by a completion below are appended and first move in the next frame.
  size_t n = tweens_.size();
  for (size_t i = 0; i < n; ++i) {
    Running& t = tweens_[i];
    GameObject* o = t.target.get();
    if (t.stopped || !o) {
      t.stopped = true;
      continue;
    }
    float step = dt;
    if (t.args.delay > 0) {
      // Only the part of the frame left after the delay moves the object: with 0.01 s of delay and
      // a 0.016 s frame, 0.006 s count.
      float used = std::min(t.args.delay, step);
      t.args.delay -= used;
      step -= used;
      if (t.args.delay > 1e-6f) continue;
    }
    if (!t.started) {  // the start is where the object is when the tween begins to move
      t.started = true;
      t.from = PositionOf(*o, t.args.isLocal);
    }
    t.elapsed += step;
    // The small tolerance lands a tween whose summed float steps fall just short, rather than one
    // frame later. A zero time is caught here, before the division below.
    if (t.args.time <= 0 || t.elapsed + 1e-5f >= t.args.time) {
      Place(*o, t.args.isLocal, t.args.position);
      t.stopped = true;
      landed.push_back(std::move(t));
      continue;
    }
    float k = Ease(t.args.easetype, t.elapsed / t.args.time);
    Place(*o, t.args.isLocal, t.from + (t.args.position - t.from) * k);
  }
  updating_ = false;
  std::erase_if(tweens_, [](const Running& t) { return t.stopped; });

  for (auto& t : landed) {
    if (!t.args.onComplete.empty()) {
      // A completion target that has gone since hears nothing (the moved object is not a stand-in).
      GameObject* to = t.ownTarget ? t.args.oncompletetarget.get() : t.target.get();
      if (to && !to->destroyed()) to->SendMessage(t.args.onComplete);
    }
    if (t.args.onCompleteAction) {
      // A std::exception is caught here so that the other completions of this frame still run.
      try {
        t.args.onCompleteAction();
      } catch (const std::exception& e) {
        World::Current().log().Error(std::string("tween completion failed: ") + e.what());
      }
    }
  }
}

}  // namespace engine
