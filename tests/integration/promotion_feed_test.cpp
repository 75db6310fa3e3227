// The promotion panel of a game client against the feed and pictures of an in-process server: the
// default feed the server writes, what the panel loads and shows, its close countdown on real
// time, the store link, and the failures it shows.
#include <gtest/gtest.h>

#include <httplib.h>

#include <chrono>
#include <thread>

#include "base/file_io.hpp"
#include "engine/core/application.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/time.hpp"
#include "engine/core/world.hpp"
#include "engine/graphics/image_codec.hpp"
#include "engine/platform/log.hpp"
#include "engine/platform/settings_store.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/raw_image.hpp"
#include "engine/ui/text.hpp"
#include "engine/web/web_requests.hpp"
#include "game/ads/ads_object.hpp"
#include "game/ads/home_ads.hpp"
#include "game/core/build_settings.hpp"
#include "server/web/promotion_feed.hpp"
#include "tests/support/test_server.hpp"

namespace {

using game::HomeAds;
using testing_support::DataDir;
using testing_support::TestServer;

class PromotionFeedTest : public ::testing::Test {
 protected:
  PromotionFeedTest() : dir_("promotion"), server_(dir_.Path(), [](server::ServerSettings& s) { s.httpPort = 0; }) {
    server_.Start();
  }
  void TearDown() override { engine::Time::SetTimeScale(1); }

  std::string Get(const std::string& path, int* status = nullptr) {
    httplib::Client client("127.0.0.1", server_.HttpPort());
    auto res = client.Get(path);
    if (status) *status = res ? res->status : -1;
    return res ? res->body : std::string();
  }

  // The panel of a new client world, on the persistent "ads" object.
  HomeAds* Panel() {
    game::BuildSettings::Current().feedBaseUrl = server_.WebUrl() + "ad_images/";
    game::BuildSettings::Current().feedAppId = server::PromotionFeed::kGameAppId;
    game::CreateAdsObject();
    world_.RunFrame();
    return HomeAds::instanceRef().get();
  }

  // Frames until `done` holds: the answers come over loopback from the server's threads.
  template <class F>
  bool FramesUntil(F done) {
    for (int i = 0; i < 1000 && !done(); ++i) {
      world_.RunFrame();
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return done();
  }

  void RunReal(double seconds) { world_.RunFrames(static_cast<int>(seconds * 60)); }
  std::string Status(HomeAds* home) { return home->AdsStatus->text; }
  void EditFeed(const std::string& text) {
    const auto file = server::PromotionFeed::Folder(dir_.Path()) / "json_android" /
                      (std::string(server::PromotionFeed::kGameAppId) + ".json");
    ASSERT_FALSE(base::WriteFileAtomically(file.string(), text));
  }

  DataDir dir_;
  TestServer server_;
  engine::World world_{engine::WorldOptions::Quiet()};
  engine::World::Scope scope_{world_};
  engine::LogCapture log_{world_.log()};
};

TEST_F(PromotionFeedTest, TheServerWritesADefaultFeedWithPicturesAndServesOnlyItsFolder) {
  int status = 0;
  const std::string feed = Get("/ad_images/json_android/com.gallopra.horseracing.json", &status);
  EXPECT_EQ(status, 200);
  EXPECT_EQ(feed, server::PromotionFeed::DefaultFeed());
  auto parsed = HomeAds::ParseFeed(feed);
  ASSERT_TRUE(parsed);
  EXPECT_TRUE(parsed->show);
  EXPECT_GE(parsed->ads.size(), 3u);
  EXPECT_EQ(Get("/ad_images/json_ios/com.gallopra.horseracing.json"), feed);
  for (const auto& ad : parsed->ads) {
    const std::string jpeg = Get("/ad_images/android_Landscape/" + ad.id + ".jpg", &status);
    EXPECT_EQ(status, 200) << ad.id;
    auto picture = engine::ImageCodec::Decode(jpeg);
    ASSERT_TRUE(picture) << ad.id;
    EXPECT_EQ(picture->width(), server::PromotionFeed::PictureWidth);
  }
  for (const char* path : {"/ad_images/json_android/..%2F..%2Fserver.json", "/ad_images/json_android/.hidden.json",
                           "/ad_images/android_Landscape/nothing.here.jpg", "/ad_images/json_web/x.json"}) {
    Get(path, &status);
    EXPECT_EQ(status, 404) << path;
  }
}

// The first request only loads; a later one shows the picture, whose close button comes 4 s
// later on real time, the game paused or not; a tap opens the app's store page.
TEST_F(PromotionFeedTest, TheFirstShowCampaignLoadsALaterOneShows) {
  engine::Prefs::SetInt("type", 0);
  HomeAds* home = Panel();
  ASSERT_NE(home, nullptr);
  home->ShowCampaign();
  EXPECT_FALSE(home->panelShown());
  ASSERT_TRUE(FramesUntil([&] { return home->isAdsLoad; })) << Status(home);
  EXPECT_EQ(Status(home), "Ad Loaded....");
  EXPECT_EQ(home->storeLink, "market://details?id=com.gallopra.derby");
  EXPECT_EQ(engine::Prefs::GetInt("type"), 1);
  EXPECT_FALSE(home->panelShown()) << "the picture waits for the next request";

  engine::Time::SetTimeScale(0);
  home->ShowCampaign();
  ASSERT_TRUE(home->panelShown());
  EXPECT_TRUE(home->AdsShowImg->texture);
  EXPECT_TRUE(HomeAds::AdsOff());
  EXPECT_FALSE(home->CrossBtn->activeSelf());
  EXPECT_EQ(home->TimerText->text, "4");
  RunReal(3.8);
  EXPECT_FALSE(home->CrossBtn->activeSelf());
  EXPECT_TRUE(home->TimerText->gameObject().activeSelf());
  RunReal(0.4);
  EXPECT_TRUE(home->CrossBtn->activeSelf());
  EXPECT_FALSE(HomeAds::AdsOff());

  engine::Application::ClearOpenedURLs();
  home->AdsShowImg->GetComponent<engine::Button>()->onClick.Invoke();
  EXPECT_EQ(engine::Application::openedURLs(), std::vector<std::string>{"market://details?id=com.gallopra.derby"});
  EXPECT_FALSE(home->panelShown());
  // Closing while taking turns fetches the next app at once.
  ASSERT_TRUE(FramesUntil([&] { return home->isAdsLoad; }));
  EXPECT_EQ(home->storeLink, "market://details?id=com.gallopra.stables");
  EXPECT_EQ(engine::Prefs::GetInt("type"), 2);
}

TEST_F(PromotionFeedTest, AFeedThatIsOffLoadsButFetchesNoPicture) {
  EditFeed("false_0_[{\"name\":\"A\",\"id\":\"com.gallopra.derby\"}]");
  HomeAds* home = Panel();
  home->ShowCampaign();
  ASSERT_TRUE(FramesUntil([&] { return home->isJesonLoad; }));
  RunReal(0.5);
  EXPECT_EQ(Status(home), "Jeson Loaded...");
  EXPECT_FALSE(home->isChecking);
  EXPECT_FALSE(home->isAdsLoad);
  home->ShowCampaign();
  EXPECT_FALSE(home->panelShown());
}

TEST_F(PromotionFeedTest, FailuresAreShownAndLeaveThePanelShut) {
  struct Case {
    std::string feed;  // empty: no feed file at all
    std::string status;
  };
  const Case cases[] = {
      {"true_0_[{\"name\":\"Gone\",\"id\":\"com.gallopra.gone\"}]", "Ads Not Loaded. Connection Error/Server File "},
      {"true_0_[", "Connection Error /Server File"},
      {"true_0_[]", "No promotion to show"},
      {"true_5_[{\"name\":\"A\",\"id\":\"com.gallopra.derby\"}]", "No promotion to show"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.feed);
    EditFeed(c.feed);
    HomeAds* home = HomeAds::instanceRef() ? HomeAds::instanceRef().get() : Panel();
    home->isJesonLoad = false;
    home->isAdsLoad = false;
    home->AdsStatus->text.clear();
    home->ShowCampaign();
    ASSERT_TRUE(FramesUntil([&] { return Status(home) == c.status; })) << Status(home);
    EXPECT_FALSE(home->isAdsLoad);
    home->ShowCampaign();
    EXPECT_FALSE(home->panelShown());
    // The second request may have asked again: its answer comes before the next case's feed.
    FramesUntil([&] { return world_.GetSystem<engine::WebRequests>().pending() == 0; });
  }
}

}  // namespace
