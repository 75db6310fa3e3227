/*
 * Checks a limiter that counts open connections by address and in total, where loopback callers
 * skip the cap per address but still use up the total.
 */
#include <gtest/gtest.h>

#include "server/connection_caps.hpp"

namespace {

using server::ConnectionCaps;

TEST(ConnectionCaps, CapsEachAddressAndTheTotal) {
  ConnectionCaps caps(6, 2);
  EXPECT_TRUE(caps.Admit("192.0.2.1"));
  EXPECT_TRUE(caps.Admit("192.0.2.1"));
  EXPECT_FALSE(caps.Admit("192.0.2.1"));
  EXPECT_TRUE(caps.Admit("2001:db8::1"));
  // This machine's clients share one address, so only the total holds them.
  EXPECT_TRUE(caps.Admit("127.0.0.1"));
  EXPECT_TRUE(caps.Admit("::1"));
  EXPECT_TRUE(caps.Admit("::ffff:127.0.0.1"));
  // Two, one and three admitted connections make six, so the total now refuses loopback too;
  // refused calls are not counted.
  EXPECT_FALSE(caps.Admit("127.0.0.1"));
  EXPECT_FALSE(caps.Admit("198.51.100.1"));
  EXPECT_EQ(caps.Open(), 6);
  caps.Release("192.0.2.1");
  EXPECT_TRUE(caps.Admit("198.51.100.1"));
  EXPECT_FALSE(caps.Admit("198.51.100.2"));
}

TEST(ConnectionCaps, TellsLoopbackCallersFromOthers) {
  for (const char* a : {"127.0.0.1", "127.3.2.1", "::1", "::ffff:127.0.0.1"})
    EXPECT_TRUE(ConnectionCaps::IsLoopback(a)) << a;
  for (const char* a : {"192.0.2.1", "::ffff:192.0.2.1", "2001:db8::1", "::", ""})
    EXPECT_FALSE(ConnectionCaps::IsLoopback(a)) << a;
}

}  // namespace
