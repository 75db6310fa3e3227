// The main menu drawn by the real renderer in a window under our own Xvfb: the home screen of a
// signed-in player, the settings fly-out open, and the rating popup with four stars picked; every
// text on them readable (4.5:1 at least). The pictures stay in the build folder (screenshots/).
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/ui/ui_driver.hpp"
#include "game/core/game_manager.hpp"
#include "game/core/preferences.hpp"
#include "game/login/login_manager.hpp"
#include "game/scenes/main_menu_scene.hpp"
#include "net/login_subjects.hpp"
#include "render/png_file.hpp"
#include "render/window_system.hpp"
#include "tests/support/screenshot_test.hpp"
#include "tests/support/text_contrast.hpp"
#include "tests/unit/game/rooms/rooms_fixture.hpp"

namespace {

class MainMenuScreenshot : public test_support::ScreenshotTest<roomstest::RoomsTest> {
 protected:
  void SetUp() override {
    ScreenshotTest::SetUp();
    if (IsSkipped()) return;
    OpenWindow(world);
    menuScene = game::BuildMainMenuScene;
    Connect();
    game::LoginManager::OnDataHandler(roomstest::Received(net::LoginSubjects::LoginSuccessAlready));
  }

  render::Picture Capture(const std::string& name) { return ScreenshotTest::Capture(world, name, 5); }
  bool Shown(const char* path) { return engine::UiDriver::FindObject(world, path) != nullptr; }

  engine::UiDriver ui{world};
};

TEST_F(MainMenuScreenshot, HomeSettingsAndRatingPopup) {
  game::GameManager& gm = game::GameManager::Instance();
  gm.Mycash = 1234567;
  gm.MyPlayer = std::make_shared<game::Player>();
  gm.MyPlayer->Name = "Amira Stone";
  game::Preferences::Instance().SetRankStarts(3);
  game::Preferences::Instance().SetLevel(4);
  Load(3);
  {
    engine::World::Scope scope(world);
    engine::UiDriver::FindObject(world, "Lobby")->SendMessage("AddCash", 2000);
  }
  auto home = Capture("main_menu_home");
  EXPECT_TRUE(test_support::TextsReadable(world, home, 14));

  ASSERT_TRUE(ui.Click("SettingsButton"));
  world.RunFor(0.5f);
  ASSERT_TRUE(Shown("SoundBtn"));
  ASSERT_TRUE(Shown("MusicBtn"));
  ASSERT_TRUE(ui.Click("MusicBtn"));  // music off: its face shows it
  auto settings = Capture("main_menu_settings");
  EXPECT_TRUE(test_support::TextsReadable(world, settings, 16));
  ASSERT_TRUE(ui.Click("SettingsButton"));
  world.RunFor(0.5f);
  EXPECT_FALSE(Shown("SettingObj"));

  {
    engine::World::Scope scope(world);
    engine::UiDriver::FindObject(world, "RateUs")->SendMessage("RatePopup");
  }
  auto asked = Capture("rating_popup");
  EXPECT_TRUE(test_support::TextsReadable(world, asked, 3));
  ASSERT_TRUE(ui.Click("RateStar4"));
  auto rated = Capture("rating_popup_four_stars");
  EXPECT_TRUE(Shown("SubmitBtn"));
  EXPECT_TRUE(test_support::TextsReadable(world, rated, 5));
}

}  // namespace
