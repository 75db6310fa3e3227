#include "game/core/message_hold.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/core/world.hpp"
#include "engine/platform/log.hpp"

namespace {

using game::MessageHold;

net::MessageReceivedEventArgs Received(uint16_t tag) {
  net::MessageReceivedEventArgs e;
  e.message = std::make_shared<net::Message>(tag, std::vector<uint8_t>{});
  return e;
}

class MessageHoldTest : public ::testing::Test {
 protected:
  engine::World world{engine::WorldOptions::Quiet()};
  engine::World::Scope scope{world};
  engine::LogCapture log{world.log()};
  MessageHold hold{100, 110};
  std::vector<uint16_t> out;

  void Release() {
    hold.Release([this](const net::MessageReceivedEventArgs& e) { out.push_back(e.Tag()); });
  }
};

// Only the range is held, only while holding; release hands it out in order and once.
TEST_F(MessageHoldTest, HoldsTheRangeAndReleasesItOnceInOrder) {
  EXPECT_FALSE(hold.Offer(Received(101))) << "nothing is held before a hold starts";
  hold.Hold();
  for (uint16_t tag : {103, 99, 101, 110, 109}) hold.Offer(Received(tag));
  EXPECT_EQ(hold.held(), 3u);
  Release();
  EXPECT_EQ(out, (std::vector<uint16_t>{103, 101, 109}));
  EXPECT_FALSE(hold.Offer(Received(102))) << "after the release messages pass";
  Release();
  EXPECT_EQ(out.size(), 3u);
}

// A server that floods race messages before the scene listens cannot grow the hold, nor the log.
TEST_F(MessageHoldTest, FloodIsBoundedAndLoggedOnce) {
  hold.Hold();
  for (size_t i = 0; i < MessageHold::kMaxHeld + 50; ++i) EXPECT_TRUE(hold.Offer(Received(100)));
  EXPECT_EQ(hold.held(), MessageHold::kMaxHeld);
  EXPECT_EQ(log.Count("are dropped"), 1);
  Release();
  EXPECT_EQ(out.size(), MessageHold::kMaxHeld);
  EXPECT_TRUE(log.Contains("50 race messages were dropped"));
}

// A leave drops what was held; a new hold starts empty.
TEST_F(MessageHoldTest, ClearAndNewHoldDropWhatWasHeld) {
  hold.Hold();
  hold.Offer(Received(100));
  hold.Clear();
  EXPECT_FALSE(hold.holding());
  Release();
  EXPECT_TRUE(out.empty());
  hold.Hold();
  hold.Offer(Received(101));
  hold.Hold();
  hold.Offer(Received(102));
  Release();
  EXPECT_EQ(out, (std::vector<uint16_t>{102}));
}

}  // namespace
