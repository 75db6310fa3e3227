// The ad placements with scripted SDKs: what each request code does, the overlay's timing on real
// time, the reward for a finished video only, and no interstitial while the player is matched
// into a room or in one.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/game_object.hpp"
#include "engine/core/object_api.hpp"
#include "engine/core/time.hpp"
#include "engine/core/world.hpp"
#include "engine/platform/log.hpp"
#include "game/ads/ads_calling_script.hpp"
#include "game/ads/home_ads.hpp"
#include "game/core/game_manager.hpp"
#include "game/race/ui_controller.hpp"
#include "game/rooms/room_manager.hpp"
#include "tests/support/scripted_ads_sdk.hpp"

namespace {

using engine::GameObject;
using game::AdsCallingScript;
using Result = sdk::ads::VideoAdsSdk::ShowResult;

// Stands for the rating prompt on the promotion object.
struct RatePrompt : engine::Component {
  int asked = 0;
  void RatePopup() { ++asked; }
  const engine::MessageTable& Messages() const override {
    static const engine::MessageTable table{{"RatePopup", &RatePrompt::RatePopup}};
    return table;
  }
};

class AdsTest : public ::testing::Test {
 protected:
  engine::World world{engine::WorldOptions::Quiet()};
  engine::World::Scope scope{world};
  engine::LogCapture log{world.log()};
  adstest::ScriptedAdsSdk first;
  adstest::ScriptedVideoAdsSdk second;
  AdsCallingScript* ads = nullptr;
  GameObject* popUp = nullptr;
  RatePrompt* rate = nullptr;
  int64_t coins = 0;
  engine::Subscription paid;

  void SetUp() override {
    std::vector<engine::SceneEntry> list;
    for (const char* name : {"Splash", "Login", "Level", "MainMenu_horse", "Race"}) list.push_back({name, [] {}});
    world.scenes().SetBuildList(list);
    world.scenes().LoadNow(3);
    paid = AdsCallingScript::OnCoinPurchaseCall().Subscribe([this](int64_t c) { coins += c; });
    ads = Make();
    world.RunFrame();
  }
  void TearDown() override {
    paid.Unsubscribe();
    engine::Time::SetTimeScale(1);
    game::GameManager::Instance().InRoom = false;
  }

  AdsCallingScript* Make() {
    GameObject* o = GameObject::Create("ads");
    o->SetActive(false);
    auto* a = o->AddComponent<AdsCallingScript>();
    a->firstSdk = &first;
    a->secondSdk = &second;
    a->appId = "app";
    popUp = GameObject::Create("PopUp", &o->transform());
    popUp->SetActive(false);
    a->popUp_ = popUp;
    GameObject* campaign = GameObject::Create("HomeAds", &o->transform());
    a->myCampaign = campaign->AddComponent<game::HomeAds>();
    rate = campaign->AddComponent<RatePrompt>();
    o->SetActive(true);
    return a;
  }

  void Code(int32_t code) { game::UiController::OnSendAdsCall().Raise(code); }
  void RunReal(double seconds) { world.RunFrames(static_cast<int>(seconds * 60 + 0.5)); }
};

TEST_F(AdsTest, StartsTheSdkAndPreloadsAnInterstitialAndAVideo) {
  EXPECT_EQ(first.initialized, 1);
  EXPECT_EQ(first.interstitialLoads, 1);
  EXPECT_EQ(first.rewardedLoads, 1);
  EXPECT_EQ(first.lastRequest.extras["color_bg"], "9B30FF");
  EXPECT_EQ(first.lastRequest.birthYear, 1985);
  first.FinishInterstitialLoad(true);
  RunReal(3);
  EXPECT_EQ(first.interstitialShows, 0) << "a preloaded interstitial waits to be asked for";
  EXPECT_FALSE(popUp->activeSelf());
}

TEST_F(AdsTest, ASecondAdsObjectDestroysItself) {
  RatePrompt* firstRate = rate;
  const engine::Ref<AdsCallingScript> again = Make();
  world.RunFrame();
  EXPECT_FALSE(again);
  EXPECT_EQ(AdsCallingScript::instanceRef().get(), ads);
  EXPECT_EQ(first.initialized, 1);
  Code(6);
  EXPECT_EQ(firstRate->asked, 1) << "one instance answers each code";
}

// What each code does with both SDKs ready and the preloaded interstitial in.
TEST_F(AdsTest, EachCodeHasItsPlacement) {
  struct Case {
    int32_t code;
    int interstitialLoads;  // new loads
    bool overlay;           // the overlay is up right after
    std::vector<std::string> videos;
    int rated;
  };
  const Case cases[] = {
      {1, 1, false, {}, 0},   {2, 0, false, {}, 0}, {3, 0, false, {}, 0}, {4, 0, false, {"rewardedVideo"}, 0},
      {5, 0, false, {""}, 0}, {6, 0, false, {}, 1}, {7, 0, true, {}, 0},  {0, 0, false, {}, 0},
      {8, 0, false, {}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("code " + std::to_string(c.code));
    first.FinishInterstitialLoad(true);
    second.ready = {{"", true}, {"rewardedVideo", true}};
    second.shown.clear();
    rate->asked = 0;
    const int loads = first.interstitialLoads;
    Code(c.code);
    EXPECT_EQ(first.interstitialLoads - loads, c.interstitialLoads);
    EXPECT_EQ(popUp->activeSelf(), c.overlay);
    EXPECT_EQ(second.shown, c.videos);
    EXPECT_EQ(rate->asked, c.rated);
    EXPECT_EQ(first.interstitialShows, 0);
    RunReal(3);  // whatever the code started runs out
    first.interstitialShows = 0;
    ads->isSimpleCall_ = false;
  }
}

// Code 1: the overlay comes up as the interstitial has loaded, the interstitial opens 1.5 s
// later and the overlay goes 0.5 s after that, all on real time (the game may be paused).
TEST_F(AdsTest, TheOverlayStandsOneAndAHalfSecondsBeforeAndHalfASecondAfter) {
  engine::Time::SetTimeScale(0);
  Code(1);
  RunReal(1);
  EXPECT_FALSE(popUp->activeSelf()) << "nothing while it loads";
  first.FinishInterstitialLoad(true);
  EXPECT_TRUE(popUp->activeSelf());
  RunReal(1.4);
  EXPECT_EQ(first.interstitialShows, 0);
  RunReal(0.15);
  EXPECT_EQ(first.interstitialShows, 1);
  EXPECT_TRUE(popUp->activeSelf());
  RunReal(0.4);
  EXPECT_TRUE(popUp->activeSelf());
  RunReal(0.15);
  EXPECT_FALSE(popUp->activeSelf());
  EXPECT_FALSE(ads->isSimpleCall_);
}

TEST_F(AdsTest, AFailedInterstitialFallsBackToTheSecondSdksDefaultVideo) {
  second.ready = {{"", true}};
  Code(1);
  first.FinishInterstitialLoad(false);
  EXPECT_EQ(second.shown, std::vector<std::string>{""});
  EXPECT_FALSE(ads->isSimpleCall_);
  EXPECT_FALSE(popUp->activeSelf());
}

// A video pays 2000 coins only when it was watched to the end, from either SDK, once.
TEST_F(AdsTest, OnlyAFinishedVideoPays) {
  struct Case {
    Result result;
    int64_t coins;
  };
  for (const Case c : {Case{Result::Finished, 2000}, Case{Result::Skipped, 0}, Case{Result::Failed, 0}}) {
    coins = 0;
    second.ready = {{"rewardedVideo", true}};
    Code(4);
    second.End(c.result);
    EXPECT_EQ(coins, c.coins) << static_cast<int>(c.result);
  }
  // The first SDK's video: the reward is paid once, and the next video loads when it closes.
  second.ready.clear();
  for (bool watched : {true, false}) {
    coins = 0;
    first.FinishRewardedLoad();
    const int loads = first.rewardedLoads;
    Code(4);
    EXPECT_EQ(first.rewardedShows, 1);
    first.EndRewarded(watched);
    EXPECT_EQ(coins, watched ? 2000 : 0);
    EXPECT_EQ(first.rewardedLoads, loads + 1);
    first.rewardedShows = 0;
  }
}

TEST_F(AdsTest, ARewardedVideoNeitherSdkHasShowsNothingAndLoadsOne) {
  const int loads = first.rewardedLoads;
  Code(4);
  EXPECT_TRUE(second.shown.empty());
  EXPECT_EQ(first.rewardedShows, 0);
  EXPECT_EQ(first.rewardedLoads, loads + 1);
}

TEST_F(AdsTest, TheLoadingAdBeforeThePreloadHasLoadedShowsTheDefaultVideoOrNothing) {
  second.ready = {{"", true}};
  Code(7);
  EXPECT_EQ(second.shown, std::vector<std::string>{""});
  second.ready.clear();
  second.shown.clear();
  Code(7);
  EXPECT_TRUE(second.shown.empty());
  EXPECT_FALSE(popUp->activeSelf());
}

// The first Play's loading ad (7): the menu starts matchmaking 1.5 s later. Once the open rooms
// are in, the interstitial no longer opens.
TEST_F(AdsTest, TheLoadingAdDoesNotOpenOnceMatchmakingHasBegun) {
  first.FinishInterstitialLoad(true);
  Code(7);
  EXPECT_TRUE(popUp->activeSelf());
  RunReal(1.0);
  game::RoomManager::onReceivedOpenRooms().Raise({});
  RunReal(1.5);
  EXPECT_EQ(first.interstitialShows, 0);
  EXPECT_FALSE(popUp->activeSelf());
  // Without matchmaking it opens within the wait.
  world.scenes().Load(3);
  RunReal(0.1);
  first.FinishInterstitialLoad(true);
  Code(7);
  RunReal(1.49);
  EXPECT_EQ(first.interstitialShows, 1);
}

// Code 1 when the menu opens after a race: an interstitial that loads only once the player is in a
// room stays shut, until the player is back in the menu and asked again.
TEST_F(AdsTest, ALateInterstitialDoesNotOpenInARoom) {
  Code(1);
  game::GameManager::Instance().InRoom = true;
  first.FinishInterstitialLoad(true);
  RunReal(3);
  EXPECT_EQ(first.interstitialShows, 0);
  EXPECT_FALSE(popUp->activeSelf());
  // The room's race scene, then back to the menu.
  world.scenes().Load(4);
  RunReal(0.1);
  first.FinishInterstitialLoad(true);
  ads->ShowInterstitial();
  EXPECT_EQ(first.interstitialShows, 0) << "not in the race either";
  game::GameManager::Instance().InRoom = false;
  world.scenes().Load(3);
  RunReal(0.1);
  Code(1);
  first.FinishInterstitialLoad(true);
  RunReal(2.1);
  EXPECT_EQ(first.interstitialShows, 1);
}

TEST_F(AdsTest, BannerSizeAndPlaceFollowTheSwitches) {
  struct Case {
    bool smartFlag, onDown;
    sdk::ads::BannerSize size;
    sdk::ads::BannerPosition position;
  };
  for (const Case c : {Case{false, true, sdk::ads::BannerSize::Smart, sdk::ads::BannerPosition::Bottom},
                       Case{true, false, sdk::ads::BannerSize::Standard, sdk::ads::BannerPosition::Top}}) {
    ads->isSmartBanner = c.smartFlag;
    ads->Banner_onDown = c.onDown;
    ads->ShowBanner();
    EXPECT_EQ(first.lastBannerSize, c.size);
    EXPECT_EQ(first.lastBannerPosition, c.position);
  }
  const int destroys = first.bannerDestroys;
  ads->gameObject().SendMessage("HideBanner");
  EXPECT_EQ(first.bannerDestroys, destroys + 1);
  ads->ChangeBannerPosi();
  ads->ShowBanner();
  EXPECT_EQ(first.lastBannerPosition, sdk::ads::BannerPosition::Bottom);
}

}  // namespace
