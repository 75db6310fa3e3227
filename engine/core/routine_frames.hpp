#pragma once

#include <cstddef>

namespace engine {

// Storage for the frames of routines (the coroutines' state): a routine started for every jump or
// every popup would otherwise cost an allocation each time. Freed frames are kept per thread, in
// lists by size, and handed out again; a frame larger than the largest class comes from the heap.
// A sanitizer build takes every frame from the heap, so that a frame used after its end is found.
class RoutineFrames {
 public:
  static constexpr std::size_t kClassBytes = 64;
  static constexpr std::size_t kClasses = 32;       // frames up to 2 KiB are kept
  static constexpr std::size_t kKeptPerClass = 64;  // at most this many of each class wait

  static void* Take(std::size_t bytes);
  static void Give(void* frame, std::size_t bytes) noexcept;
};

}  // namespace engine
