#include "engine/core/routine_frames.hpp"

#include <array>
#include <new>
#include <utility>

namespace engine {

namespace {

// The sanitizer builds (GCC's and Clang's way of saying so) take every frame from the heap.
#if defined(__SANITIZE_ADDRESS__)
#define GALLOPRA_ROUTINE_FRAMES_FROM_HEAP 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define GALLOPRA_ROUTINE_FRAMES_FROM_HEAP 1
#endif
#endif
#if defined(GALLOPRA_ROUTINE_FRAMES_FROM_HEAP)
constexpr bool kKeep = false;
#else
constexpr bool kKeep = true;
#endif

struct FreeFrame {
  FreeFrame* next;
};

// The frames a thread has freed, by class; given back to the heap when the thread ends. A frame
// freed after that (a routine of an object destroyed at exit) goes straight to the heap.
thread_local bool keptGone = false;
struct Kept {
  std::array<FreeFrame*, RoutineFrames::kClasses> lists{};
  std::array<std::size_t, RoutineFrames::kClasses> counts{};
  ~Kept() {
    keptGone = true;
    for (FreeFrame* f : lists)
      while (f) ::operator delete(std::exchange(f, f->next));
  }
};

thread_local Kept kept;

// The class of a frame of `bytes`, or kClasses when it is too large to keep.
std::size_t ClassOf(std::size_t bytes) {
  const std::size_t c = (bytes + RoutineFrames::kClassBytes - 1) / RoutineFrames::kClassBytes;
  return c == 0 ? 0 : c - 1 < RoutineFrames::kClasses ? c - 1 : RoutineFrames::kClasses;
}

}  // namespace

void* RoutineFrames::Take(std::size_t bytes) {
  const std::size_t c = ClassOf(bytes);
  if (!kKeep || c == kClasses) return ::operator new(bytes);
  // A frame of a class always has the class's whole size: whichever thread frees it may keep it.
  if (FreeFrame* f = keptGone ? nullptr : kept.lists[c]) {
    kept.lists[c] = f->next;
    --kept.counts[c];
    return f;
  }
  return ::operator new((c + 1) * kClassBytes);
}

void RoutineFrames::Give(void* frame, std::size_t bytes) noexcept {
  const std::size_t c = ClassOf(bytes);
  if (!kKeep || c == kClasses || keptGone || kept.counts[c] >= kKeptPerClass) return ::operator delete(frame);
  auto* f = static_cast<FreeFrame*>(frame);
  f->next = kept.lists[c];
  kept.lists[c] = f;
  ++kept.counts[c];
}

}  // namespace engine
