// Kept routine frames: a freed frame is handed out again for a frame of its size class, and it is
// as large as the whole class (whichever thread frees it may keep it for any frame of the class).
#include "engine/core/routine_frames.hpp"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using engine::RoutineFrames;

TEST(RoutineFrames, AFreedFrameIsHandedOutAgainForAFrameOfItsClass) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "a sanitizer build takes every frame from the heap";
#endif
  void* a = RoutineFrames::Take(100);
  RoutineFrames::Give(a, 100);
  void* b = RoutineFrames::Take(2 * RoutineFrames::kClassBytes);  // the same class as 100 bytes
  EXPECT_EQ(b, a);
  std::memset(b, 0xab, 2 * RoutineFrames::kClassBytes);
  void* c = RoutineFrames::Take(100);  // the kept one is taken: a new one
  EXPECT_NE(c, b);
  RoutineFrames::Give(b, 2 * RoutineFrames::kClassBytes);
  RoutineFrames::Give(c, 100);
  const std::size_t large = RoutineFrames::kClasses * RoutineFrames::kClassBytes + 1;
  void* d = RoutineFrames::Take(large);
  std::memset(d, 0, large);
  RoutineFrames::Give(d, large);
}

}  // namespace
