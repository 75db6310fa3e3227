#pragma once

#include <functional>
#include <mutex>
#include <vector>

namespace engine {

class Log;

// Tasks that other threads (network, HTTP workers) hand to the main thread. `RunAll` runs them in
// the order they were posted; a task that throws is logged and the rest still run.
class MainThreadQueue {
 public:
  using Task = std::function<void()>;

  explicit MainThreadQueue(size_t reserve = 16);

  void Post(Task task);
  // Runs what was queued before the call; tasks posted while running wait for the next call.
  void RunAll(Log& log);
  size_t Pending() const;

 private:
  mutable std::mutex mutex_;
  std::vector<Task> queued_;
  std::vector<Task> running_;
};

}  // namespace engine
