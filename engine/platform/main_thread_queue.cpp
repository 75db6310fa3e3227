/*
 * Drains the base queue, turning each exception it reports into an error line in `log`.
 */
#include "engine/platform/main_thread_queue.hpp"

#include <exception>
#include <string>

#include "engine/platform/log.hpp"

namespace engine {

void MainThreadQueue::RunAll(Log& log) {
  base::TaskQueue::RunAll([&log](std::exception_ptr error) {
    try {
      // An exception_ptr cannot be read directly, so it is rethrown to reach its message.
      std::rethrow_exception(error);
    } catch (const std::exception& e) {
      log.Error(std::string("main-thread task failed: ") + e.what());
    } catch (...) {
      log.Error("main-thread task failed with an unknown exception");
    }
  });
}

}  // namespace engine
