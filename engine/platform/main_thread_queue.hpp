#pragma once

#include "base/task_queue.hpp"

namespace engine {

class Log;

// Tasks that other threads (network, HTTP workers) hand to the world's main thread. `RunAll` runs
// them in the order they were posted; a task that throws is logged and the rest still run.
class MainThreadQueue : public base::TaskQueue {
 public:
  using base::TaskQueue::TaskQueue;
  // Runs what was queued before the call; tasks posted while running wait for the next call.
  void RunAll(Log& log);
};

}  // namespace engine
