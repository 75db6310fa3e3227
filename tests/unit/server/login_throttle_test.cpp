/*
 * Drives the failure throttle with made-up time points, so its one-minute window passes without
 * waiting; names differing only in case share one count.
 */
#include <gtest/gtest.h>

#include "server/login_throttle.hpp"

namespace {

using Clock = server::LoginThrottle::Clock;
using namespace std::chrono_literals;

TEST(LoginThrottle, LocksANameAfterFiveFailuresInAMinute) {
  server::LoginThrottle throttle(5, 1min);
  const auto t0 = Clock::time_point{} + 1h;
  for (int i = 0; i < 4; ++i) throttle.RecordFailure("Alice", t0 + i * 1s);
  EXPECT_FALSE(throttle.Locked("alice", t0 + 5s));
  // The fifth failure reaches the limit; four, at t0 to t0 + 3 s, did not.
  throttle.RecordFailure("ALICE", t0 + 5s);
  EXPECT_TRUE(throttle.Locked("alice", t0 + 6s));
  EXPECT_FALSE(throttle.Locked("bob", t0 + 6s));
  // The oldest failure ages out a minute after it happened.
  EXPECT_FALSE(throttle.Locked("alice", t0 + 61s));
  throttle.Clear("alice");
  EXPECT_EQ(throttle.TrackedNames(), 0u);
}

}  // namespace
