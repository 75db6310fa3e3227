#pragma once

#include <cstdint>

namespace base {

// News from another thread handed to this one — a task run from a TaskQueue (a network message, a
// web reply), a pushed notification delivered — counted per thread, so that a frame can tell
// whether anything arrived in it.
class Arrivals {
 public:
  static void Note(std::uint64_t count = 1);
  static std::uint64_t OnThisThread();
};

}  // namespace base
