#pragma once
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace base {

// A queue of tasks that any thread adds to and one thread (the game's main thread) runs, in the
// order they were queued: the world's queue for network and HTTP workers, and the connection's own
// queue of received messages. Task records are reused up to `maxCachedTasks`.
class TaskQueue {
 public:
  using Task = std::function<void()>;
  using ErrorHandler = std::function<void(std::exception_ptr)>;

  explicit TaskQueue(std::int32_t maxCachedTasks = 16);

  void Post(Task task);
  // Runs every task queued before the call. A task that throws is reported to `onError` and the
  // rest still run; without `onError` the first exception is rethrown after all tasks ran.
  // Returns the number of tasks run.
  std::size_t RunAll(const ErrorHandler& onError = {});
  std::size_t Pending() const;

 private:
  mutable std::mutex mutex_;
  std::vector<Task> pending_;
  std::vector<Task> running_;
  std::size_t maxCached_;
};

}  // namespace base
