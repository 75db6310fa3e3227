#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/core/routine.hpp"

namespace engine {

class Component;
class Log;

// The routines of one world: started by components, resumed in the routine phases of the frame
// (after Update, and at the end of the frame for EndOfFrame waits), ended early when their owner
// is deactivated or destroyed.
class RoutineScheduler {
 public:
  // What the waits are measured against when the routines are resumed.
  struct Now {
    double gameTime;
    double realTime;
    uint64_t frame;
  };

  explicit RoutineScheduler(Log& log);
  ~RoutineScheduler();
  RoutineScheduler(const RoutineScheduler&) = delete;
  RoutineScheduler& operator=(const RoutineScheduler&) = delete;

  // Runs the routine to its first wait now; an empty id when it cannot start or has already ended.
  RoutineId Start(Component& owner, Routine routine);
  void Stop(RoutineId id);
  void StopAll(const Component& owner);
  size_t Running(const Component& owner) const;

  // Resumes every routine whose wait is over: the routine phase after Update, or the end of frame.
  void Resume(bool endOfFrame, const Now& now);
  // Drops the entries of routines that have ended.
  void Compact();
  bool needsCompact() const { return needsCompact_; }
  // Ends every routine at once (the world is going away).
  void DestroyAll();

 private:
  struct Entry {
    uint64_t id;
    Component* owner;
    Routine::Handle top;
    Routine::Handle leaf;
    bool stopRequested = false;
  };

  // Resumes a routine until it waits again or ends; false when it ended.
  bool Step(Entry& e);
  static void Destroy(Entry& e);
  bool OnStack(uint64_t id) const;

  Log& log_;
  std::vector<Entry> routines_;
  uint64_t nextId_ = 1;
  std::vector<uint64_t> stack_;  // routines running right now, outermost first
  bool needsCompact_ = false;
};

}  // namespace engine
