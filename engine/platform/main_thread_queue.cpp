#include "engine/platform/main_thread_queue.hpp"

#include <exception>
#include <string>

#include "engine/platform/log.hpp"

namespace engine {

MainThreadQueue::MainThreadQueue(size_t reserve) {
  queued_.reserve(reserve);
  running_.reserve(reserve);
}

void MainThreadQueue::Post(Task task) {
  std::lock_guard lock(mutex_);
  queued_.push_back(std::move(task));
}

void MainThreadQueue::RunAll(Log& log) {
  {
    std::lock_guard lock(mutex_);
    if (queued_.empty()) return;
    running_.swap(queued_);
  }
  for (auto& task : running_) {
    try {
      task();
    } catch (const std::exception& e) {
      log.Error(std::string("main-thread task failed: ") + e.what());
    } catch (...) {
      log.Error("main-thread task failed with an unknown exception");
    }
  }
  running_.clear();
}

size_t MainThreadQueue::Pending() const {
  std::lock_guard lock(mutex_);
  return queued_.size();
}

}  // namespace engine
