/*
 * Checks the underscore-separated text of net::FriendInfo, read into three pieces and written back
 * unchanged.
 */
#include "net/friend_info.hpp"

#include <gtest/gtest.h>

namespace {

using net::FriendInfo;

// The first and the last underscore are the cuts: 7_Red_Fox_100002 keeps Red_Fox whole, and
// 9__notfb has an empty name.
TEST(FriendInfo, SplitsFromBothEndsSoUnderscoresStayInTheName) {
  struct Case {
    const char* text;
    FriendInfo info;
  };
  const Case cases[] = {
      {"42_Amira_notfb", {"42", "Amira", "notfb"}},
      {"7_Red_Fox_100002", {"7", "Red_Fox", "100002"}},
      {"100003_a__b_FbLogin", {"100003", "a__b", "FbLogin"}},
      {"9__notfb", {"9", "", "notfb"}},
      {"5_Zoë 🐎_notfb", {"5", "Zoë 🐎", "notfb"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const auto read = net::ReadFriendInfo(c.text);
    ASSERT_TRUE(read);
    EXPECT_EQ(*read, c.info);
    EXPECT_EQ(net::WriteFriendInfo(c.info), c.text);
  }
}

// Two underscores are the least that reads; "_" has one.
TEST(FriendInfo, FewerThanThreePiecesDoNotRead) {
  for (const char* text : {"", "42", "42_Amira", "_"}) {
    EXPECT_FALSE(net::ReadFriendInfo(text)) << text;
  }
}

}  // namespace
