// The log is written from the network and worker threads as well as the frame thread.
#include "engine/platform/log.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <optional>
#include <thread>

namespace {

// A capture that goes while another thread writes must not be written to after it went (its
// lines would be freed memory); a sanitizer build shows it at once, a plain one may crash.
TEST(LogTest, ACaptureGoneWhileAnotherThreadWritesIsNotWrittenTo) {
  engine::Log log;
  log.SetStderr(false);
  std::atomic<bool> stop{false};
  std::atomic<int> written{0};
  std::thread writer([&] {
    while (!stop) {
      log.Write(engine::LogLevel::Info, "a line from the network thread, long enough to be on the heap");
      ++written;
    }
  });
  for (int i = 0; i < 2000 || written < 1000; ++i) {
    std::optional<engine::LogCapture> capture(log);
    capture.reset();
  }
  stop = true;
  writer.join();
}

}  // namespace
