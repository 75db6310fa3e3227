/*
 * Runs one state machine per component. EnsureBound copies the controller's parameters and enters
 * its start state; the setters change the copies; Advance adds scaled time, tests the transitions
 * with Holds and moves on through Enter. Both bound_ and state_ are plain pointers into the
 * controller, so once runtimeAnimatorController changes they may point to freed data: EnsureBound
 * has to run before they are followed. Parameter values of every type are held as floats.
 */
#include "engine/animation/animator.hpp"

#include <cmath>

#include "engine/animation/animation_system.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/world.hpp"
#include "engine/platform/log.hpp"

namespace engine {

namespace {
const char* TypeName(AnimatorParameterType t) {
  switch (t) {
    case AnimatorParameterType::Bool: return "bool";
    case AnimatorParameterType::Int: return "int";
    case AnimatorParameterType::Float: return "float";
    case AnimatorParameterType::Trigger: return "trigger";
  }
  return "?";
}
}  // namespace

void Animator::Awake() { EnsureBound(); }

void Animator::OnEnable() { gameObject().world().GetSystem<AnimationSystem>().Register(*this); }

// Binding is lazy and keyed on the controller's address. A new controller drops all parameter
// values and begins in its start state, while the same one returns at once and leaves everything
// as it is.
void Animator::EnsureBound() {
  const AnimatorController* c = runtimeAnimatorController.get();
  if (c == bound_) return;
  bound_ = c;
  params_.clear();
  state_ = nullptr;
  time_ = 0;
  if (!c) return;
  for (auto& p : c->parameters) params_.push_back({p.name, p.type, p.defaultValue});
  // An empty or unknown defaultState falls back to the first state; with no states, state_ stays
  // null and Advance returns early.
  const AnimatorStateDef* first = c->defaultState.empty() ? nullptr : c->FindState(c->defaultState);
  if (!first && !c->states.empty()) first = &c->states.front();
  Enter(first);
}

// Clearing bound_ makes the address test fail even for the same controller, so values go back to
// their defaults.
void Animator::Rebind() {
  bound_ = nullptr;
  EnsureBound();
}

const Animator::Param* Animator::Find(std::string_view name, AnimatorParameterType type, const char* op) const {
  for (auto& p : params_) {
    if (p.name != name) continue;
    // Bools and triggers share the If/IfNot tests, and a bool may be set as a trigger.
    bool compatible = p.type == type ||
                      (p.type == AnimatorParameterType::Trigger && type == AnimatorParameterType::Bool) ||
                      (p.type == AnimatorParameterType::Bool && type == AnimatorParameterType::Trigger);
    if (compatible) return &p;
    gameObject().world().log().Warning(std::string("Animator.") + op + ": parameter '" + std::string(name) + "' on " +
                                       gameObject().name() + " is " + TypeName(p.type) + ", not " + TypeName(type));
    return nullptr;
  }
  gameObject().world().log().Warning(std::string("Animator.") + op + ": parameter '" + std::string(name) +
                                     "' does not exist on " + gameObject().name());
  return nullptr;
}

// Binds first, so that a value set before Awake lands in the current controller's parameters and
// is not wiped by the next EnsureBound.
Animator::Param* Animator::Find(std::string_view name, AnimatorParameterType type, const char* op) {
  const_cast<Animator*>(this)->EnsureBound();
  return const_cast<Param*>(static_cast<const Animator*>(this)->Find(name, type, op));
}

void Animator::SetBool(std::string_view n, bool v) {
  if (auto* p = Find(n, AnimatorParameterType::Bool, "SetBool")) p->value = v ? 1.f : 0.f;
}
bool Animator::GetBool(std::string_view n) const {
  auto* p = Find(n, AnimatorParameterType::Bool, "GetBool");
  return p && p->value != 0;
}
// Integers are stored as floats, which hold whole numbers exactly up to 16777216.
void Animator::SetInteger(std::string_view n, int v) {
  if (auto* p = Find(n, AnimatorParameterType::Int, "SetInteger")) p->value = static_cast<float>(v);
}
int Animator::GetInteger(std::string_view n) const {
  auto* p = Find(n, AnimatorParameterType::Int, "GetInteger");
  return p ? static_cast<int>(p->value) : 0;
}
void Animator::SetFloat(std::string_view n, float v) {
  if (auto* p = Find(n, AnimatorParameterType::Float, "SetFloat")) p->value = v;
}
float Animator::GetFloat(std::string_view n) const {
  auto* p = Find(n, AnimatorParameterType::Float, "GetFloat");
  return p ? p->value : 0.f;
}
void Animator::SetTrigger(std::string_view n) {
  if (auto* p = Find(n, AnimatorParameterType::Trigger, "SetTrigger")) p->value = 1;
}
void Animator::ResetTrigger(std::string_view n) {
  if (auto* p = Find(n, AnimatorParameterType::Trigger, "ResetTrigger")) p->value = 0;
}

AnimatorStateInfo Animator::GetCurrentAnimatorStateInfo(int layerIndex) const {
  const_cast<Animator*>(this)->EnsureBound();
  AnimatorStateInfo info;
  if (layerIndex != 0 || !state_) return info;
  info.name = state_->name;
  info.length = state_->length;
  info.loop = state_->loop;
  // Not wrapped for loops: 5 s into a 2 s state gives 2.5. A state of length 0 counts as finished,
  // which also avoids dividing by zero.
  info.normalizedTime = state_->length > 0 ? time_ / state_->length : 1.f;
  return info;
}

void Animator::Play(std::string_view stateName) {
  EnsureBound();
  if (!bound_) return;
  const AnimatorStateDef* s = bound_->FindState(std::string(stateName));
  if (!s) {
    gameObject().world().log().Warning("Animator.Play: state '" + std::string(stateName) + "' does not exist on " +
                                       gameObject().name());
    return;
  }
  Enter(s);
}

void Animator::Enter(const AnimatorStateDef* s) {
  state_ = s;
  time_ = 0;
}

// Every condition must pass, so an empty list passes; a condition on an unknown parameter blocks
// the transition without a log entry.
bool Animator::Holds(const AnimatorTransition& t) const {
  for (auto& c : t.conditions) {
    const Param* p = nullptr;
    for (auto& q : params_)
      if (q.name == c.parameter) p = &q;
    if (!p) return false;
    switch (c.mode) {
      case AnimatorConditionMode::If:
        if (p->value == 0) return false;
        break;
      case AnimatorConditionMode::IfNot:
        if (p->value != 0) return false;
        break;
      case AnimatorConditionMode::Greater:
        // Written as a negated test so that a NaN value blocks the transition instead of passing.
        if (!(p->value > c.threshold)) return false;
        break;
      case AnimatorConditionMode::Less:
        if (!(p->value < c.threshold)) return false;
        break;
      case AnimatorConditionMode::Equals:
        if (p->value != c.threshold) return false;
        break;
      case AnimatorConditionMode::NotEqual:
        if (p->value == c.threshold) return false;
        break;
    }
  }
  if (t.hasExitTime && state_) {
    float n = state_->length > 0 ? time_ / state_->length : 1.f;
    // The small tolerance absorbs rounding in the summed time: 0.999995 passes an exitTime of 1.
    if (n + 1e-5f < t.exitTime) return false;
  }
  return true;
}

void Animator::Advance(float dt) {
  // Asked here before the call: the call itself costs more than the test, every frame.
  if (runtimeAnimatorController.get() != bound_) EnsureBound();
  if (!bound_ || !state_) return;
  float rate = speed * state_->speed;
  // A zero, negative or non-finite rate freezes the time but not the machine: transitions are
  // still tested. With speed 2 and a state speed of 0.5, a frame of 0.02 s adds 0.02 s.
  if (std::isfinite(rate) && rate > 0) time_ += dt * rate;
  // At most one transition per frame: any-state ones first, then the current state's.
  const AnimatorTransition* taken = nullptr;
  for (int pass = 0; pass < 2 && !taken; ++pass)
    for (auto& t : bound_->transitions) {
      bool anyState = t.from.empty();
      if ((pass == 0) != anyState) continue;
      if (!anyState && t.from != state_->name) continue;
      // Without this, an any-state transition whose conditions stay true would re-enter its own
      // target each frame and hold it at time 0.
      if (anyState && !t.canTransitionToSelf && t.to == state_->name) continue;
      if (Holds(t)) {
        taken = &t;
        break;
      }
    }
  if (!taken) return;
  const AnimatorStateDef* next = bound_->FindState(taken->to);
  if (!next) {
    gameObject().world().log().Warning("Animator: transition to unknown state '" + taken->to + "' on " +
                                       gameObject().name());
    return;
  }
  // Triggers are used up by the transition that read them.
  for (auto& c : taken->conditions)
    for (auto& p : params_)
      if (p.name == c.parameter && p.type == AnimatorParameterType::Trigger) p.value = 0;
  Enter(next);
}

}  // namespace engine
