/*
 * Runs coroutines for the components that start them. Start steps a routine to its first wait;
 * Resume then checks the wait recorded in each innermost promise and steps those that are over. If
 * A awaits B and B awaits C, the entry's leaf is C, and parent links lead back to A. A step may
 * start or stop other routines, so it works on a copy of the entry, and ended entries stay with an
 * empty leaf until Compact.
 */
#include "engine/core/routine_scheduler.hpp"

#include <algorithm>
#include <exception>
#include <string>

#include "engine/core/game_object.hpp"
#include "engine/platform/log.hpp"

namespace engine {

RoutineScheduler::RoutineScheduler(Log& log) : log_(log) { routines_.reserve(64); }

RoutineScheduler::~RoutineScheduler() { DestroyAll(); }

RoutineId RoutineScheduler::Start(Component& owner, Routine routine) {
  if (!routine) return {};
  // On refusal `routine` still owns its frame, and its destructor frees it unrun.
  if (owner.destroyPending_ || !owner.gameObject().activeInHierarchy()) {
    log_.Warning("a routine cannot start on " + owner.name() + ": its object is inactive or destroyed");
    return {};
  }
  Routine::Handle h = routine.Release();
  routines_.push_back({nextId_++, &owner, h, h});
  uint64_t id = routines_.back().id;
  // Run to the first wait now. The entry is found again by id: the vector may grow meanwhile.
  Entry copy = routines_.back();
  bool alive = Step(copy);
  for (auto& e : routines_) {
    if (e.id != id) continue;
    e.leaf = copy.leaf;
    if (!alive || e.stopRequested) {
      if (alive) Destroy(e);
      e.top = e.leaf = {};
      needsCompact_ = true;
    }
    break;
  }
  return RoutineId{id};
}

bool RoutineScheduler::Step(Entry& e) {
  stack_.push_back(e.id);
  for (;;) {
    auto& p = e.leaf.promise();
    p.kind = WaitKind::None;
    e.leaf.resume();
    // An exception ends the whole chain: it is logged here and not rethrown into the routine that
    // awaited the failing one.
    if (p.error) {
      try {
        std::rethrow_exception(p.error);
      } catch (const std::exception& ex) {
        log_.Error("routine of " + e.owner->name() + " failed: " + ex.what());
      } catch (...) {
        log_.Error("routine of " + e.owner->name() + " failed");
      }
      stack_.pop_back();
      Destroy(e);
      return false;
    }
    if (p.kind == WaitKind::Child) {
      e.leaf = p.child;
      continue;
    }
    if (!p.done) break;
    if (!p.parent) {
      stack_.pop_back();
      e.leaf.destroy();
      e.top = e.leaf = {};
      return false;
    }
    // `p` lies in the frame destroyed next, so the parent's handle is copied out first; the parent
    // then resumes within this same step.
    Routine::Handle parent = p.parent;
    e.leaf.destroy();
    e.leaf = parent;
    parent.promise().child = {};
  }
  stack_.pop_back();
  return true;
}

void RoutineScheduler::Destroy(Entry& e) {
  // From the innermost awaited routine out to the one that was started.
  Routine::Handle h = e.leaf;
  // Release emptied the awaiting frame's Routine, so destroying the parent does not destroy the
  // child again.
  while (h) {
    Routine::Handle parent = h.promise().parent;
    h.destroy();
    h = parent;
  }
  e.top = e.leaf = {};
}

void RoutineScheduler::Resume(bool endOfFrame, const Now& now) {
  // Routines started during the pass lie beyond `n`; Start has already run them to their first
  // wait.
  for (size_t i = 0, n = routines_.size(); i < n; ++i) {
    if (!routines_[i].leaf || routines_[i].stopRequested) continue;
    auto& p = routines_[i].leaf.promise();
    bool ready = false;
    switch (p.kind) {
      case WaitKind::GameTime: ready = !endOfFrame && now.gameTime + 1e-9 >= p.until; break;
      case WaitKind::RealTime: ready = !endOfFrame && now.realTime + 1e-9 >= p.until; break;
      // A wait begun in frame 10 is over from frame 11 on; EndOfFrame, with >=, can end in frame
      // 10 itself.
      case WaitKind::NextFrame: ready = !endOfFrame && now.frame > p.frame; break;
      case WaitKind::EndOfFrame: ready = endOfFrame && now.frame >= p.frame; break;
      default: ready = !endOfFrame; break;
    }
    if (!ready) continue;
    Entry e = routines_[i];
    bool alive = Step(e);
    // Starting routines may have moved the vector; write back by index (entries are only appended).
    Entry& slot = routines_[i];
    // Only the handles are written back: a Stop made during the step set its flag on this slot,
    // not on the copy.
    slot.leaf = e.leaf;
    slot.top = e.top;
    if (!alive) {
      slot.top = slot.leaf = {};
      needsCompact_ = true;
    } else if (slot.stopRequested) {
      Destroy(slot);
      needsCompact_ = true;
    }
  }
}

bool RoutineScheduler::OnStack(uint64_t id) const {
  return std::find(stack_.begin(), stack_.end(), id) != stack_.end();
}

void RoutineScheduler::Stop(RoutineId id) {
  for (auto& e : routines_) {
    if (e.id != id.value || !e.leaf) continue;
    // Only a suspended coroutine may be destroyed, so Start or Resume acts on the flag after Step
    // returns.
    if (OnStack(e.id)) {
      e.stopRequested = true;  // it is running; it ends when it next waits
    } else {
      Destroy(e);
      needsCompact_ = true;
    }
  }
}

void RoutineScheduler::StopAll(const Component& owner) {
  for (auto& e : routines_) {
    if (e.owner != &owner || !e.leaf) continue;
    if (OnStack(e.id)) {
      e.stopRequested = true;
    } else {
      Destroy(e);
      needsCompact_ = true;
    }
  }
}

size_t RoutineScheduler::Running(const Component& owner) const {
  size_t n = 0;
  for (auto& e : routines_) n += e.owner == &owner && e.leaf && !e.stopRequested;
  return n;
}

// Shifts entries, so it must not run during Resume, which walks by index up to a count taken
// beforehand.
void RoutineScheduler::Compact() {
  needsCompact_ = false;
  std::erase_if(routines_, [](const Entry& e) { return !e.leaf; });
}

void RoutineScheduler::DestroyAll() {
  for (auto& e : routines_) Destroy(e);
  routines_.clear();
}

}  // namespace engine
