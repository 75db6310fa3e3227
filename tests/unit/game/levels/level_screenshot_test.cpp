// The level mode and the ad placements drawn by the real renderer in a window under our own Xvfb:
// the level selection, a level's instruction panel, the promotion panel with a picture from the
// server's feed, and an interstitial. Every text on them must read. The pictures stay in the build
// folder (screenshots/).
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "engine/core/game_object.hpp"
#include "engine/core/object_api.hpp"
#include "engine/core/time.hpp"
#include "engine/core/world.hpp"
#include "game/ads/ads_calling_script.hpp"
#include "game/ads/ads_object.hpp"
#include "game/ads/home_ads.hpp"
#include "game/core/build_settings.hpp"
#include "game/core/game_manager.hpp"
#include "game/core/preferences.hpp"
#include "game/levels/level_select.hpp"
#include "game/scenes/level_scene.hpp"
#include "render/png_file.hpp"
#include "render/window_system.hpp"
#include "sdk/ads/local_ads_view.hpp"
#include "server/web/promotion_feed.hpp"
#include "tests/support/screenshot_test.hpp"
#include "tests/support/test_server.hpp"
#include "tests/support/text_contrast.hpp"

namespace {

class LevelScreenshot : public test_support::ScreenshotTest<> {
 protected:
  void TearDown() override {
    engine::World::Scope scope(world);
    engine::Time::SetTimeScale(1);
  }

  void Attach() { OpenWindow(world); }
  render::Picture Capture(const std::string& name) { return ScreenshotTest::Capture(world, name, 3); }

  engine::World world{engine::WorldOptions::Quiet()};
};

TEST_F(LevelScreenshot, TheSelectionAndALevelsInstruction) {
  {
    engine::World::Scope scope(world);
    game::Preferences::Instance().SetLevel(4);
    game::BuildLevelScene();
  }
  Attach();
  auto select = Capture("level_select");
  EXPECT_TRUE(test_support::TextsReadable(world, select, 20));

  {
    engine::World::Scope scope(world);
    game::GameManager::Instance().CurrentLevel = 3;
    game::LevelSelect::LevelWanted() = true;
    world.scenes().SetBuildList({{"Splash", [] {}}, {"Login", [] {}}, {"Level", game::BuildLevelScene}});
    world.scenes().Load(2);
  }
  world.RunFrames(2);
  auto instruction = Capture("level_instruction");
  EXPECT_TRUE(test_support::TextsReadable(world, instruction, 4));
}

// The promotion panel with the first picture of the server's default feed, before its close
// button is offered; then an interstitial of the local ad stand-in over the game.
TEST_F(LevelScreenshot, ThePromotionPanelAndAnInterstitial) {
  testing_support::DataDir dir("promotion-shot");
  testing_support::TestServer server(dir.Path(), [](server::ServerSettings& s) { s.httpPort = 0; });
  server.Start();
  game::HomeAds* home = nullptr;
  {
    engine::World::Scope scope(world);
    game::BuildSettings::Current().feedBaseUrl = server.WebUrl() + "ad_images/";
    game::BuildSettings::Current().feedAppId = server::PromotionFeed::kGameAppId;
    game::BuildLevelScene();
    home = game::HomeAds::instanceRef().get();
    ASSERT_NE(home, nullptr);
    home->ShowCampaign();
  }
  for (int i = 0; i < 1000 && !home->isAdsLoad; ++i) {
    world.RunFrame();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  ASSERT_TRUE(home->isAdsLoad);
  {
    engine::World::Scope scope(world);
    home->ShowCampaign();
  }
  Attach();
  auto promotion = Capture("promotion_panel");
  EXPECT_TRUE(home->panelShown());
  EXPECT_TRUE(test_support::TextsReadable(world, promotion, 1));
  {
    engine::World::Scope scope(world);
    home->CrossBtnPress();
    sdk::ads::LocalAdsView::Get().Present(sdk::ads::LocalAdsView::Kind::Interstitial, 3, 0, nullptr);
  }
  world.RunFrames(60 * 3 + 10);
  auto interstitial = Capture("interstitial_overlay");
  EXPECT_TRUE(test_support::TextsReadable(world, interstitial, 4));
}

}  // namespace
