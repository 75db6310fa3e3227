// The local ad stand-ins on the simulated clock: their settings, loads that take their time or
// find no ad, and a rewarded video closed before its end against one watched to the end.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/time.hpp"
#include "engine/core/world.hpp"
#include "engine/platform/log.hpp"
#include "sdk/ads/local_ads_sdk.hpp"
#include "sdk/ads/local_ads_view.hpp"

namespace {

using sdk::ads::LocalAdsConfig;

// Parse reports a refusal through a result that converts to true, so EXPECT_FALSE here means the
// text was accepted.
TEST(LocalAdsConfig, ReadsItsSettingsAndRefusesBadOnes) {
  LocalAdsConfig c;
  EXPECT_FALSE(LocalAdsConfig::Parse(R"({"fill": false, "loadSeconds": 2, "videoSeconds": 5})", c));
  EXPECT_FALSE(c.fill);
  EXPECT_EQ(c.loadSeconds, 2);
  EXPECT_EQ(c.videoSeconds, 5);
  EXPECT_TRUE(c.videoReady) << "what is left out keeps its default";
  // One text for each way to fail: not an object, cut short, a wrong type, a negative time and a
  // time far too long.
  for (const char* bad : {"[]", "{", R"({"fill": "yes"})", R"({"loadSeconds": -1})", R"({"videoSeconds": 1e9})"}) {
    LocalAdsConfig d;
    EXPECT_TRUE(LocalAdsConfig::Parse(bad, d)) << bad;
    EXPECT_TRUE(d.fill) << "a refused text changes nothing";
  }
}

// The world comes first because scope and log are built from it, and destruction in reverse order
// takes them down before it.
class LocalAdsTest : public ::testing::Test {
 protected:
  engine::World world{engine::WorldOptions::Quiet()};
  engine::World::Scope scope{world};
  engine::LogCapture log{world.log()};
  LocalAdsConfig config;

  void SetUp() override {
    config.loadSeconds = 1;
    config.videoSeconds = 6;
    config.videoSkipAfter = 2;
  }
  // Counts 60 frames to a second and drops any fraction of a frame, so 0.8 becomes 48 frames.
  void RunReal(double seconds) { world.RunFrames(static_cast<int>(seconds * 60)); }
  sdk::ads::LocalAdsView& View() { return sdk::ads::LocalAdsView::Get(); }
};

TEST_F(LocalAdsTest, AnInterstitialLoadsInItsTimeOrReportsNoFill) {
  for (bool fill : {true, false}) {
    config.fill = fill;
    sdk::ads::LocalAdsSdk ads(config);
    std::vector<std::string> heard;
    sdk::ads::AdsSdk::InterstitialEvents e;
    e.loaded = [&] { heard.push_back("loaded"); };
    e.failedToLoad = [&](const std::string& m) { heard.push_back("failed: " + m); };
    e.closed = [&] { heard.push_back("closed"); };
    ads.LoadInterstitial("unit", {}, e);
    RunReal(0.8);
    // 48 frames fall short of the one-second load, so no callback may have run yet; the 24 that
    // follow bring the total to 1.2 s.
    EXPECT_TRUE(heard.empty());
    RunReal(0.4);
    EXPECT_EQ(heard, std::vector<std::string>{fill ? "loaded" : "failed: No fill"});
    EXPECT_EQ(ads.IsInterstitialLoaded(), fill);
    // Without fill there is no ad to show, so only the first round goes on to the overlay.
    if (!fill) continue;
    engine::Time::SetTimeScale(0);  // the overlay runs on real time
    ads.ShowInterstitial();
    EXPECT_TRUE(View().presenting());
    View().PressClose();
    EXPECT_TRUE(View().presenting()) << "Close is offered only after its countdown";
    RunReal(config.interstitialCloseAfter + 0.1);
    View().PressClose();
    EXPECT_FALSE(View().presenting());
    EXPECT_EQ(heard.back(), "closed");
    EXPECT_FALSE(ads.IsInterstitialLoaded()) << "an interstitial shows once";
    // The no-fill round comes next in the same world, so the zero scale must not carry over into
    // it.
    engine::Time::SetTimeScale(1);
  }
}

TEST_F(LocalAdsTest, AVideoSkippedBeforeItsEndEarnsNothing) {
  struct Case {
    double watched;
    bool earned;
  };
  // Both times lie past videoSkipAfter (2 s), so Close works in each; 3 s stops short of the 6 s
  // video, while 6.1 s runs just over its end.
  for (const Case c : {Case{3, false}, Case{6.1, true}}) {
    sdk::ads::LocalAdsSdk ads(config);
    int earned = 0, closed = 0;
    sdk::ads::AdsSdk::RewardedEvents e;
    e.earned = [&](double, const std::string&) { ++earned; };
    e.closed = [&] { ++closed; };
    ads.LoadRewarded("unit", {}, e);
    RunReal(1.1);
    ASSERT_TRUE(ads.IsRewardedLoaded());
    ads.ShowRewarded();
    RunReal(c.watched);
    View().PressClose();
    EXPECT_EQ(earned, c.earned ? 1 : 0) << "watched " << c.watched;
    EXPECT_EQ(closed, 1);

    sdk::ads::LocalVideoAdsSdk video(config);
    std::vector<sdk::ads::VideoAdsSdk::ShowResult> results;
    // This interface needs no load call here and answers once with a result instead of separate
    // events; the same watch times must lead to the same verdict.
    video.Show("rewardedVideo", [&](auto r) { results.push_back(r); });
    RunReal(c.watched);
    View().PressClose();
    using R = sdk::ads::VideoAdsSdk::ShowResult;
    EXPECT_EQ(results, std::vector<R>{c.earned ? R::Finished : R::Skipped});
  }
}

}  // namespace
