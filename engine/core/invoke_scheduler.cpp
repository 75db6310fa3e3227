/*
 * Keeps a list of delayed calls by component and operation name, and runs the due ones against
 * game time. Add, Cancel and Run only append or mark entries; Compact erases them, and must run
 * while destroyed owners are still in memory, because it asks them whether they are destroyed.
 */
#include "engine/core/invoke_scheduler.hpp"

#include <exception>

#include "engine/core/game_object.hpp"
#include "engine/platform/log.hpp"

namespace engine {

InvokeScheduler::InvokeScheduler(Log& log) : log_(log) { invokes_.reserve(32); }

void InvokeScheduler::Add(Component& owner, std::string_view name, double now, float delay, float repeatRate) {
  const auto* entry = owner.Messages().Find(name);
  if (!entry || entry->takesArgument()) {
    log_.Error("Invoke: " + owner.name() + " has no operation \"" + std::string(name) +
               "\" without argument; add it to its message table");
    return;
  }
  invokes_.push_back({&owner, std::string(name), now + delay, repeatRate});
}

void InvokeScheduler::Cancel(const Component& owner, std::string_view name) {
  for (auto& i : invokes_)
    if (i.owner == &owner && (name.empty() || i.name == name)) i.cancelled = true;
  needsCompact_ = true;
}

bool InvokeScheduler::Has(const Component& owner, std::string_view name) const {
  for (auto& i : invokes_)
    if (!i.cancelled && i.owner == &owner && (name.empty() || i.name == name)) return true;
  return false;
}

void InvokeScheduler::Run(double now) {
  // Calls added by a running operation lie beyond `n` and wait for the next Run.
  for (size_t i = 0, n = invokes_.size(); i < n; ++i) {
    if (invokes_[i].cancelled || now + 1e-9 < invokes_[i].due) continue;
    Component* owner = invokes_[i].owner;
    const auto* entry = owner->Messages().Find(invokes_[i].name);
    if (invokes_[i].repeatRate > 0) {
      // Counted from the old due time, not from `now`: due 1.0 with rate 0.5, run at 1.2, gives
      // 1.5, so lateness does not add up.
      invokes_[i].due += invokes_[i].repeatRate;
    } else {
      // Marked before the call, so Has no longer reports it while the operation runs.
      invokes_[i].cancelled = true;
      needsCompact_ = true;
    }
    if (!entry) continue;
    try {
      entry->call(*owner, entry->member, nullptr);
    } catch (const std::exception& e) {
      log_.Error("Invoke of " + owner->name() + "." + entry->name + " failed: " + e.what());
    }
  }
}

void InvokeScheduler::Compact() {
  needsCompact_ = false;
  std::erase_if(invokes_, [](const Entry& i) { return i.cancelled || i.owner->destroyed(); });
}

}  // namespace engine
