// The bot's friend options, played through the real friend panel: it accepts a friend request and
// an invitation by clicking them, as a person would.
#include "game/bot/bot_friends.hpp"

#include <gtest/gtest.h>

#include "game/bot/bot_player.hpp"
#include "game/friends/friend_manager.hpp"
#include "game/friends/os_wala_kaam.hpp"
#include "net/message_reader.hpp"
#include "net/room_subjects.hpp"
#include "tests/unit/game/friends/friends_fixture.hpp"

namespace {

using namespace friendstest;

class BotFriendsTest : public FriendsTest {
 protected:
  // Wraps the friend options in otherwise default bot settings, so a test states only what it
  // needs.
  void Attach(game::BotFriends::Settings friends) {
    game::BotPlayer::Settings settings;
    settings.friends = friends;
    game::BotPlayer::Attach(world, settings);
  }
};

// The steps follow one friendship: the request arrives, the bot's click sends AddMyFriends with
// the same id, the acceptance is confirmed, and then an invitation leads to a Join.
TEST_F(BotFriendsTest, AcceptsFriendRequestsAndInvitations) {
  Attach({.befriend = true, .invite = false, .acceptInvites = true});
  OpenMenu();
  ASSERT_TRUE(NextRequestWith(S::GetOnlineFriends));
  game::FriendManager::onNewFriendRequest().Raise("9_Bo_notfb");
  // The click needs frames to happen in, so time has to run before the outgoing request is looked
  // for.
  world.RunFor(2);
  auto accepted = NextRequestWith(S::AddMyFriends);
  ASSERT_TRUE(accepted);
  EXPECT_EQ(accepted->GetReader().ReadStrings(), V{"9_Bo_notfb"});

  game::FriendManager::onSuccessfulAcceptRequest().Raise("9_Bo_notfb", true);
  EXPECT_TRUE(game::BotFriends({.befriend = false, .invite = false, .acceptInvites = true}).WaitsForInvitation());
  // The second field of the dashed text is the room to join: "notfb-12-500-Bo" must produce a Join
  // request whose first 16-bit number is 12.
  game::osWalaKaam::onFbFriendReceiveOpen().Raise("Hi", "1", "notfb-12-500-Bo");
  world.RunFor(1.5);
  auto join = NextRequestWith(net::RoomSubjects::Join);
  ASSERT_TRUE(join);
  EXPECT_EQ(join->GetReader().ReadUInt16(), 12);
}

// The path runs from the root down to the object itself, joined by slashes, with spaces in names
// kept.
TEST(BotFriends, PathOfNamesTheObjectFromItsRoot) {
  engine::World world(gametest::QuietOptions());
  engine::World::Scope scope(world);
  auto* root = engine::GameObject::Create("FriendCanvas");
  auto* row = engine::GameObject::Create("FriendListing 9", &root->transform());
  auto* button = engine::GameObject::Create("InviteButton", &row->transform());
  EXPECT_EQ(game::BotFriends::PathOf(*button), "FriendCanvas/FriendListing 9/InviteButton");
}

}  // namespace
