/*
 * Checks the text forms that carry a friend's identity, a greeting, a room invitation and a relay
 * call. Friend infos are cut at underscores and invitations at dashes, and both are put back
 * together here to show that nothing is lost on the way. The sign-in test needs a test world in
 * scope, since it sets preferences and player state; the others work on plain strings.
 */
#include "game/friends/friend_info.hpp"

#include <gtest/gtest.h>

#include "engine/core/world.hpp"
#include "engine/platform/settings_store.hpp"
#include "game/core/game_manager.hpp"
#include "game/core/pref_keys.hpp"
#include "game/friends/os_wala_kaam.hpp"
#include "tests/support/test_world.hpp"

namespace {

using game::FriendInfo;

// An underscore inside a display name must not move the id or the type.
TEST(FriendInfo, ParseTakesIdBeforeTheFirstAndTypeAfterTheLastUnderscore) {
  // With one underscore, as in "12_Ann", the first and the last are the same and there is no type
  // to take, so the text is refused. An empty name or type is accepted, an empty id is not.
  struct Case {
    const char* info;
    bool ok;
    const char* id;
    const char* name;
    const char* type;
  } cases[] = {
      {"12_Ann_notfb", true, "12", "Ann", "notfb"},
      {"12_big_bad_wolf_100001", true, "12", "big_bad_wolf", "100001"},
      {"12__notfb", true, "12", "", "notfb"},
      {"12_Ann_", true, "12", "Ann", ""},
      {"12_Ann", false, "", "", ""},
      {"_Ann_notfb", false, "", "", ""},
      {"", false, "", "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.info);
    auto f = FriendInfo::Parse(c.info);
    ASSERT_EQ(f.has_value(), c.ok);
    // A refused text has no value to read, so the remaining checks would dereference an empty
    // optional.
    if (!c.ok) continue;
    EXPECT_EQ(f->Id, c.id);
    EXPECT_EQ(f->Name, c.name);
    EXPECT_EQ(f->Type, c.type);
    EXPECT_EQ(FriendInfo::Join(*f), c.info);
  }
}

// The join information is cut three times, so a name with "-" keeps the room and the fee in place.
TEST(FriendInfo, InvitationsReadBackAndBadOnesAreRefused) {
  FriendInfo::Invitation sent{"100001", 513, 10000, "Jean-Luc - the 2nd"};
  auto back = FriendInfo::ParseInvitation(FriendInfo::FormatInvitation(sent));
  ASSERT_TRUE(back);
  EXPECT_EQ(back->fbId, "100001");
  EXPECT_EQ(back->roomId, 513);
  EXPECT_EQ(back->roomCash, 10000);
  EXPECT_EQ(back->name, "Jean-Luc - the 2nd");

  // The third cut ends the fee, so "notfb-12--5-Ann" gives an empty fee and the name "5-Ann", not
  // a fee of -5. Room 0 and a room above 65535 are refused too.
  for (const char* bad : {"notfb-0-Ann-join", "notfb-12-500", "notfb-70000-500-Ann", "notfb-12--5-Ann", "notfb-12-500-",
                          "-12-500-Ann", "notfb-x-500-Ann", "notfb-12-5e2-Ann"}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(FriendInfo::ParseInvitation(bad));
  }
}

TEST(FriendInfo, GreetingTakesTheIdAfterTheLastUnderscore) {
  auto g = FriendInfo::ParseGreeting("big_wolf_notfb");
  ASSERT_TRUE(g);
  EXPECT_EQ(g->name, "big_wolf");
  EXPECT_EQ(g->fbId, "notfb");
  EXPECT_FALSE(FriendInfo::ParseGreeting("nobody"));
  EXPECT_FALSE(FriendInfo::ParseGreeting("Ann_"));
}

TEST(FriendInfo, MyLoginTypeAndSenderNameFollowTheKindOfSignIn) {
  engine::World world(gametest::QuietOptions());
  engine::World::Scope scope(world);
  engine::Prefs::SetString(game::PrefKeys::username, "ann_1");
  auto& gm = game::GameManager::Instance();
  gm.MyPlayer = std::make_shared<game::Player>();
  gm.MyPlayer->DbRegId = "7";
  gm.MyPlayer->Name = "ann_1";
  EXPECT_EQ(FriendInfo::MyLoginType(), "7_ann_1_notfb");
  EXPECT_EQ(FriendInfo::SenderName(), "ann_1");
  // From here the social name and id replace the player's name and "notfb"; the leading account id
  // stays 7.
  gm.isFbLogin = true;
  gm.FbName = "Ann Lee";
  gm.MyFbId = "100001";
  EXPECT_EQ(FriendInfo::MyLoginType(), "7_Ann Lee_100001");
  EXPECT_EQ(FriendInfo::SenderName(), "Ann Lee");
}

// Spaces, "&", "=" and "#" in a text must not end or add a query parameter.
TEST(FriendInfo, RelayUrlPercentEncodesEveryValue) {
  EXPECT_EQ(game::osWalaKaam::RelayUrl("http://127.0.0.1:4297/", "7&x=1", "Hi, A & B #1", 4, "A&B_notfb"),
            "http://127.0.0.1:4297/gallopra.php?tago=7%26x%3D1&msgo=Hi%2C%20A%20%26%20B%20%231"
            "&wtag=fbid&maqsad=4&mago=A%26B_notfb");
}

}  // namespace
