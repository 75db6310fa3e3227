/*
 * Posted tasks collect in one vector under the mutex; RunAll swaps it with a second vector and
 * works through that unlocked.
 */
#include "base/task_queue.hpp"

#include "base/traffic.hpp"

namespace base {

TaskQueue::TaskQueue(std::int32_t maxCachedTasks)
    : maxCached_(maxCachedTasks > 0 ? static_cast<std::size_t>(maxCachedTasks) : 0) {
  pending_.reserve(maxCached_);
  running_.reserve(maxCached_);
}

void TaskQueue::Post(Task task) {
  std::lock_guard lock(mutex_);
  pending_.push_back(std::move(task));
}

std::size_t TaskQueue::Pending() const {
  std::lock_guard lock(mutex_);
  return pending_.size();
}

std::size_t TaskQueue::RunAll(const ErrorHandler& onError) {
  {
    std::lock_guard lock(mutex_);
    // Running outside the lock lets a task call Post without deadlock; what it posts waits for the
    // next RunAll.
    running_.swap(pending_);
  }
  std::size_t run = 0;
  std::exception_ptr first;
  for (auto& task : running_) {
    ++run;
    Traffic::NoteIn();
    try {
      task();
    } catch (...) {
      if (onError) {
        onError(std::current_exception());
      } else if (!first) {
        first = std::current_exception();
      }
    }
  }
  running_.clear();
  // Keep the storage for the next frame only up to the cache size.
  if (running_.capacity() > maxCached_) {
    std::vector<Task>().swap(running_);
    running_.reserve(maxCached_);
  }
  // Thrown last, so the queue is already cleared and reusable.
  if (first) std::rethrow_exception(first);
  return run;
}

}  // namespace base
