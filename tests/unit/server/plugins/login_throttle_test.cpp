#include <gtest/gtest.h>

#include <string>

#include "server/plugins/login_throttle.hpp"

namespace {

using Clock = server::LoginThrottle::Clock;
using namespace std::chrono_literals;

const auto t0 = Clock::time_point{} + 1h;

int Allowed(server::LoginThrottle& throttle, int tries, const std::string& name, const std::string& address,
            Clock::time_point at) {
  int allowed = 0;
  for (int i = 0; i < tries; ++i) allowed += throttle.TryBegin(name, address, at);
  return allowed;
}

TEST(LoginThrottle, CountsAttemptsPerNameAndAddressAsTheyStart) {
  server::LoginThrottle throttle(5, 1min);
  // Attempts begun together (none finished yet) are held to the limit.
  EXPECT_EQ(Allowed(throttle, 400, "Alice", "198.51.100.7", t0), 5);
  EXPECT_EQ(Allowed(throttle, 1, "ALICE", "198.51.100.7", t0 + 1s), 0);
  // The owner elsewhere, and other names from the attacker's address, are not affected.
  EXPECT_EQ(Allowed(throttle, 1, "alice", "203.0.113.9", t0 + 1s), 1);
  EXPECT_EQ(Allowed(throttle, 1, "bob", "198.51.100.7", t0 + 1s), 1);
  // One more attempt each twelfth of a minute; all five again after a minute.
  EXPECT_EQ(Allowed(throttle, 5, "alice", "198.51.100.7", t0 + 13s), 1);
  EXPECT_EQ(Allowed(throttle, 9, "alice", "198.51.100.7", t0 + 80s), 5);
}

TEST(LoginThrottle, ASuccessStartsItsAddressAfresh) {
  server::LoginThrottle throttle(5, 1min);
  EXPECT_EQ(Allowed(throttle, 5, "alice", "198.51.100.7", t0), 5);
  throttle.Succeeded("alice", "198.51.100.7", t0);
  EXPECT_EQ(Allowed(throttle, 9, "alice", "198.51.100.7", t0), 5);
}

TEST(LoginThrottle, OneAddressNeverLocksTheAccountButManyDo) {
  server::LoginThrottle throttle(5, 1min);
  // An hour of one address trying as fast as it may: the owner elsewhere still gets in.
  for (int second = 0; second < 3600; ++second) throttle.TryBegin("alice", "198.51.100.7", t0 + second * 1s);
  EXPECT_TRUE(throttle.TryBegin("alice", "203.0.113.9", t0 + 3600s));
  // Fifty addresses (or IPv6 addresses of one /64, which count as one) at once fill the account's
  // share; then a fresh address is refused too, until it drains.
  EXPECT_EQ(Allowed(throttle, 1, "bob", "2001:db8::1", t0) + Allowed(throttle, 9, "bob", "2001:db8::ffff:2", t0), 5);
  int allowed = 0;
  for (int a = 0; a < 60; ++a) allowed += Allowed(throttle, 5, "bob", "192.0.2." + std::to_string(a), t0);
  EXPECT_EQ(allowed, 45);
  EXPECT_FALSE(throttle.TryBegin("bob", "203.0.113.9", t0 + 1s));
  EXPECT_TRUE(throttle.TryBegin("bob", "203.0.113.9", t0 + 30s));
}

TEST(LoginThrottle, KeepsItsTableBoundedAndTheHardestTriedNamesLocked) {
  server::LoginThrottle throttle(5, 1min, 1000);
  EXPECT_EQ(Allowed(throttle, 9, "alice", "198.51.100.7", t0), 5);
  for (int i = 0; i < 20000; ++i) {
    throttle.TryBegin("name" + std::to_string(i), "198.51.100.8", t0 + 1s);
    ASSERT_LE(throttle.TrackedEntries(), 1000u);
  }
  EXPECT_FALSE(throttle.TryBegin("alice", "198.51.100.7", t0 + 2s));
}

TEST(LoginThrottle, CountsAnIPv6AddressByItsPrefix) {
  using server::LoginThrottle;
  EXPECT_EQ(LoginThrottle::AddressKey("2001:db8:1:2:aaaa::1"), LoginThrottle::AddressKey("2001:db8:1:2::ffff"));
  EXPECT_NE(LoginThrottle::AddressKey("2001:db8:1:2::1"), LoginThrottle::AddressKey("2001:db8:1:3::1"));
  EXPECT_EQ(LoginThrottle::AddressKey("::ffff:192.0.2.1"), "192.0.2.1");
  EXPECT_NE(LoginThrottle::AddressKey("192.0.2.1"), LoginThrottle::AddressKey("192.0.2.2"));
}

}  // namespace
