/*
 * Passes a component's requests to its owner object and, through it, to the world's lifecycle,
 * routines and invokes. Apart from SetEnabled, these calls rely on owner_, which is still null
 * during construction.
 */
#include "engine/core/component.hpp"

#include "engine/core/game_object.hpp"
#include "engine/core/world.hpp"

namespace engine {

// The liveness record is shared and can outlive the component, so its holders can see that it is
// gone without touching freed memory.
Component::~Component() { life_->alive = false; }

Transform& Component::transform() const { return owner_->transform(); }
const std::string& Component::name() const { return owner_->name(); }
const std::string& Component::tag() const { return owner_->tag(); }
bool Component::CompareTag(std::string_view t) const { return owner_->CompareTag(t); }

void Component::SetEnabled(bool on) {
  if (enabled_ == on) return;
  enabled_ = on;
  // Without an owner only the flag changes; with one, the lifecycle is told after the new value is
  // stored.
  if (owner_) owner_->world().lifecycle().OnEnabledChanged(*this);
}

RoutineId Component::StartCoroutine(Routine routine) {
  return owner_->world().routines().Start(*this, std::move(routine));
}
void Component::StopCoroutine(RoutineId id) { owner_->world().routines().Stop(id); }
void Component::StopAllCoroutines() { owner_->world().routines().StopAll(*this); }

// A repeat rate of -1 stands for a single call.
void Component::Invoke(std::string_view name, float delay) { InvokeRepeating(name, delay, -1); }
void Component::InvokeRepeating(std::string_view name, float delay, float repeatRate) {
  World& world = owner_->world();
  world.invokes().Add(*this, name, world.frameTime().time(), delay, repeatRate);
}
void Component::CancelInvoke() { owner_->world().invokes().Cancel(*this, {}); }
void Component::CancelInvoke(std::string_view name) {
  // An empty name means every invoke of the component to Cancel, as the overload above uses it, so
  // one passed here is dropped.
  if (!name.empty()) owner_->world().invokes().Cancel(*this, name);
}
bool Component::IsInvoking(std::string_view name) const {
  return !name.empty() && owner_->world().invokes().Has(*this, name);
}
bool Component::IsInvoking() const { return owner_->world().invokes().Has(*this, {}); }

}  // namespace engine
