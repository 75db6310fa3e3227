// What a peer can make the push side hold, on a simulated clock: tokens per account and their
// expiry, kept notifications per account and their age, and each sender's rate.
#include <gtest/gtest.h>

#include <set>

#include "server/push/push_hub.hpp"
#include "server/push/push_tokens.hpp"
#include "server/push/relay_limiter.hpp"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
const Clock::time_point t0 = Clock::time_point() + 1000h;

TEST(PushTokens, TokensAreDistinctExpireAndAreBoundedPerAccount) {
  server::PushTokens tokens(10min);
  std::vector<std::string> issued;
  for (std::size_t i = 0; i < server::PushTokens::PerAccount + 1; ++i) issued.push_back(tokens.Issue(7, t0));
  EXPECT_EQ(std::set<std::string>(issued.begin(), issued.end()).size(), issued.size());
  EXPECT_EQ(issued[1].size(), 64u);
  EXPECT_FALSE(tokens.AccountOf(issued[0], t0));  // the oldest was retired
  EXPECT_EQ(tokens.AccountOf(issued[1], t0), 7);
  EXPECT_EQ(tokens.Count(), server::PushTokens::PerAccount);
  EXPECT_EQ(tokens.AccountOf(issued[1], t0 + 10min - 1s), 7);
  EXPECT_FALSE(tokens.AccountOf(issued[1], t0 + 10min));
  EXPECT_FALSE(tokens.AccountOf("", t0));
}

TEST(PushHub, KeptNotificationsAgeOutAndAreBoundedPerAccount) {
  server::PushHub hub(5min);
  for (std::size_t i = 0; i < server::PushHub::PerAccount + 8; ++i) hub.Push(1, {"n" + std::to_string(i), {}}, t0);
  EXPECT_EQ(hub.Waiting(1), server::PushHub::PerAccount);
  hub.Push(2, {"other", {}}, t0);
  EXPECT_EQ(hub.WaitingTotal(), server::PushHub::PerAccount + 1);
  // Past its time a kept notification goes when the account is next looked at.
  hub.Push(1, {"late", {}}, t0 + 5min);
  EXPECT_EQ(hub.Waiting(1), 1u);
  EXPECT_EQ(hub.WaitingTotal(), 2u);
}

TEST(RelayLimiter, ABurstThenASteadyRatePerSender) {
  server::RelayLimiter limiter(3, 6);  // one more every 10 s
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(limiter.Allow(1, t0));
  EXPECT_FALSE(limiter.Allow(1, t0));
  EXPECT_TRUE(limiter.Allow(2, t0));  // another sender's own budget
  EXPECT_FALSE(limiter.Allow(1, t0 + 9s));
  EXPECT_TRUE(limiter.Allow(1, t0 + 10s));
  EXPECT_FALSE(limiter.Allow(1, t0 + 10s));
  // A long pause refills the burst, no more.
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(limiter.Allow(1, t0 + 1h));
  EXPECT_FALSE(limiter.Allow(1, t0 + 1h));
}

}  // namespace
