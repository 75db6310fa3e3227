#pragma once

#include <cstdint>

namespace base {

// Traffic between this thread and others, counted per thread, so that a frame can tell whether
// anything came or went in it: news handed to this thread (a task run from a TaskQueue — a network
// message, a web reply — or a pushed notification delivered) and requests it handed on (a message
// to the game server, a web request).
class Traffic {
 public:
  static void NoteIn(std::uint64_t count = 1);
  static void NoteOut();
  // Both, since the thread started.
  static std::uint64_t OnThisThread();
};

}  // namespace base
