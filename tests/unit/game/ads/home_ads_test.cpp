// The promotion feed as the panel reads it, and which entry it picks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/game_object.hpp"
#include "engine/core/world.hpp"
#include "engine/platform/log.hpp"
#include "engine/platform/settings_store.hpp"
#include "game/ads/home_ads.hpp"
#include "game/ads/json_helper.hpp"

namespace {

using game::HomeAds;

// The names and ids hold no underscore, because the feed text is split at underscores and one
// inside the array would make the whole feed unreadable.
const std::string kThree =
    R"([{"name":"A","id":"com.maker.a"},{"name":"B","id":"com.maker.b"},{"name":"C","id":"com.maker.c"}])";

// A feed is a switch word, a priority and a JSON array joined by underscores: "true_2_" before the
// three entries gives show true, priority 2 and 3 entries. A switch word other than "true" still
// parses, with show false, while a bad priority or array rejects the feed. An id that is no
// package name drops only its own entry, but a name of the wrong type rejects everything.
TEST(HomeAdsFeed, ReadsTheSwitchThePriorityAndTheEntries) {
  struct Case {
    std::string text;
    bool ok, show;
    int priority;
    size_t entries;
  };
  const Case cases[] = {
      {"true_0_" + kThree, true, true, 0, 3},
      {"false_0_" + kThree, true, false, 0, 3},
      {"TRUE_0_" + kThree, true, false, 0, 3},  // only the exact word switches it on
      {"true_2_" + kThree, true, true, 2, 3},
      {"true_0_[]", true, true, 0, 0},
      {R"(true_0_[{"name":"A","id":"com.maker.a"},{"name":"Bad","id":"x\" onclick=\"1"},{"name":"Up","id":"../../etc"}])",
       true, true, 0, 1},  // only package names stay
      {"true_0", false, false, 0, 0},
      {"true_x_[]", false, false, 0, 0},
      {"true_1.5_[]", false, false, 0, 0},
      {"true__[]", false, false, 0, 0},
      {"true_0_[{\"name\":1}]", false, false, 0, 0},
      {"true_0_not json", false, false, 0, 0},
      {R"(true_0_[{"name":"a_b","id":"com.x.y"}])", false, false, 0, 0},  // an underscore splits it
  };
  engine::World world{engine::WorldOptions::Quiet()};
  engine::World::Scope scope{world};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::string error;
    auto feed = HomeAds::ParseFeed(c.text, &error);
    ASSERT_EQ(feed.has_value(), c.ok) << error;
    if (!c.ok) {
      // A rejected feed has to give a reason, and the loop moves on because there is no feed to
      // read below.
      EXPECT_FALSE(error.empty());
      continue;
    }
    EXPECT_EQ(feed->show, c.show);
    EXPECT_EQ(feed->priority, c.priority);
    EXPECT_EQ(feed->ads.size(), c.entries);
  }
}

// The helper takes a bare array and keeps its order. An object at the top level is refused, with
// the reason left in error.
TEST(HomeAdsFeed, JsonHelperReadsTheArrayThroughAWrapper) {
  auto ads = game::JsonHelper::FromJson(kThree);
  ASSERT_TRUE(ads);
  ASSERT_EQ(ads->size(), 3u);
  EXPECT_EQ((*ads)[2].name, "C");
  EXPECT_EQ((*ads)[2].id, "com.maker.c");
  std::string error;
  EXPECT_FALSE(game::JsonHelper::FromJson("{\"name\":\"A\"}", &error));
  EXPECT_FALSE(error.empty());
}

// A name needs at least two non-empty parts joined by dots. Characters that mean something in an
// address, such as a slash, question mark or percent sign, are refused because PictureUrl builds a
// file name from the id.
TEST(HomeAdsFeed, PackageNames) {
  for (const char* ok : {"com.maker.game", "a.b", "Com.Maker2.G3"}) EXPECT_TRUE(HomeAds::IsPackageName(ok)) << ok;
  for (const char* bad : {"", "game", ".a.b", "a..b", "a.b.", "1a.b", "a.b/c", "a.b?x=1", "a.b c", "a.b%2F"})
    EXPECT_FALSE(HomeAds::IsPackageName(bad)) << bad;
}

class HomeAdsChoice : public ::testing::Test {
 protected:
  engine::World world{engine::WorldOptions::Quiet()};
  engine::World::Scope scope{world};
  engine::LogCapture log{world.log()};
  // Declared after scope, since members are built in order and Create needs the world to be
  // current.
  HomeAds* home = engine::GameObject::Create("HomeAds")->AddComponent<HomeAds>();

  // Fills the fields directly, without ParseFeed, so a test can pair a priority with a list too
  // short for it.
  void Feed(int priority, int entries) {
    home->priority_ = priority;
    home->myAds.clear();
    for (int i = 0; i < entries; ++i) home->myAds.push_back({"App", "com.maker.app" + std::to_string(i)});
  }
};

// A priority other than 0 is itself the zero-based index, so 2 picks the third entry on each call
// and the stored "type" stays 1.
TEST_F(HomeAdsChoice, APriorityAlwaysPicksItsEntryAndLeavesTheRotationAlone) {
  Feed(2, 3);
  engine::Prefs::SetInt("type", 1);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(home->CheckPrority(), 2);
  EXPECT_EQ(engine::Prefs::GetInt("type"), 1);
}

// With priority 0 the stored "type" is the index to show, and the index after it is stored. Stored
// 3 of 4 picks 3 and stores 4; stored 4 is past the end, so 0 is picked and 1 stored. A negative
// value restarts the same way.
TEST_F(HomeAdsChoice, RotationStartsAgainPastTheLastEntry) {
  struct Case {
    int stored, entries, picked, storedAfter;
  };
  for (const Case c : {Case{4, 4, 0, 1}, Case{0, 4, 0, 1}, Case{3, 4, 3, 4}, Case{-2, 3, 0, 1}}) {
    Feed(0, c.entries);
    engine::Prefs::SetInt("type", c.stored);
    EXPECT_EQ(home->CheckPrority(), c.picked) << "stored " << c.stored;
    EXPECT_EQ(engine::Prefs::GetInt("type"), c.storedAfter);
  }
}

// A feed that names an entry it does not have, or has none: nothing to show, and nothing read
// outside the list.
TEST_F(HomeAdsChoice, NoEntryForAPriorityOutOfRangeOrAnEmptyList) {
  struct Case {
    int priority, entries;
  };
  // Priority 1 with one entry is already out of range, as the only index is 0.
  for (const Case c : {Case{5, 1}, Case{1, 1}, Case{-1, 2}, Case{0, 0}, Case{3, 0}}) {
    Feed(c.priority, c.entries);
    EXPECT_EQ(home->CheckPrority(), -1) << "priority " << c.priority << " of " << c.entries;
  }
}

TEST_F(HomeAdsChoice, AddressesAreEncoded) {
  home->url_ = "http://127.0.0.1:8080/ad_images/";
  // The slash must come out as %2F, so that the id stays one path segment and its dots cannot
  // climb to another folder.
  home->app_id = "my game/../x";
  EXPECT_EQ(home->FeedUrl(), "http://127.0.0.1:8080/ad_images/json_android/my%20game%2F..%2Fx.json");
  home->ios_ = true;
  EXPECT_EQ(home->FeedUrl(), "http://127.0.0.1:8080/ad_images/json_ios/my%20game%2F..%2Fx.json");
  // The picture address keeps its android_Landscape folder although ios_ is still set here.
  EXPECT_EQ(home->PictureUrl({"A", "com.maker.a"}),
            "http://127.0.0.1:8080/ad_images/android_Landscape/com.maker.a.jpg");
}

}  // namespace
