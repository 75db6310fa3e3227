// The race HUD drawn by the real renderer in a window under our own Xvfb: the countdown, the race
// controls mid-race, the help, and the result boards of a race and of a time trial; every text on
// them readable (4.5:1 at least). The pictures stay in the build folder (screenshots/).
#include <gtest/gtest.h>

#include "engine/ui/image.hpp"
#include "engine/ui/slider.hpp"
#include "engine/ui/ui_driver.hpp"
#include "game/race/racing_manager.hpp"
#include "tests/support/screenshot_test.hpp"
#include "tests/support/text_contrast.hpp"
#include "tests/unit/game/race/race_hud_fixture.hpp"

namespace {

using game::GameManager;
using net::Rank;

class RaceHudScreenshot : public test_support::ScreenshotTest<racetest::RaceHudTest> {
 protected:
  void SetUp() override {
    ScreenshotTest::SetUp();
    if (!IsSkipped()) OpenWindow(world);
  }

  // The HUD over a plain track-coloured backdrop (the scene's 3D view is not part of it).
  void HudScene() {
    Member(racetest::kMyId, 2);
    Member(12, 0);
    Scene();
    auto* backdrop = engine::GameObject::Create("Backdrop", &canvas->transform());
    backdrop->AddComponent<engine::RectTransform>()->SetStretch();
    backdrop->AddComponent<engine::Image>()->color = engine::Color::FromBytes(96, 140, 70);
    backdrop->transform().SetSiblingIndex(0);
  }

  render::Picture Capture(const std::string& name) { return ScreenshotTest::Capture(world, name); }
};

TEST_F(RaceHudScreenshot, CountdownRaceAndBoards) {
  GameManager::Instance().RoomMode = 0;  // hurdles: the jump button is up
  HudScene();
  auto waiting = Capture("race_hud_waiting");
  EXPECT_TRUE(test_support::TextsReadable(world, waiting, 3));

  game::RacingManager::onStartRace().Raise();
  RunTo(world.frameTime().time() + 0.2);
  auto countdown = Capture("race_hud_countdown");
  EXPECT_TRUE(test_support::TextsReadable(world, countdown, 3));

  RunTo(world.frameTime().time() + 4);
  EXPECT_TRUE(ui->ControlObj->activeSelf());
  engine::GameObject::Find("MapPosi")->GetComponent<engine::Slider>()->SetValue(180);
  auto racing = Capture("race_hud_mid_race");
  EXPECT_TRUE(test_support::TextsReadable(world, racing, 3));  // the pot, its value, JUMP (Leave is the scene's)

  // The player's board: second, with a computer rider ahead and three members behind.
  auto& gm = GameManager::Instance();
  gm.FinishLap = true;
  gm.TrackTimeSpend = 101;
  game::RacingManager::onRankReceive().Raise(
      {R("7", "me", 101), R("0AI00", "Comet4821", 98), R("12", "Maximilian Alexander von Pferd", 104),
       R("13", "Ann", 110), R("0AI00", "Blaze0042", 115)},
      true);
  auto board = Capture("race_result_board");
  EXPECT_TRUE(test_support::TextsReadable(world, board, 15));
  EXPECT_EQ(RowText(1, game::ShowResultUi::Prize), "1250");
}

TEST_F(RaceHudScreenshot, TimeTrialBoardAndHelp) {
  GameManager::Instance().RoomMode = 1;
  game::Preferences::Instance()._helpScreen = 0;
  HudScene();
  EXPECT_TRUE(ui->HelpScreen->activeSelf());
  auto help = Capture("race_hud_help");
  EXPECT_TRUE(test_support::TextsReadable(world, help, 3));
  engine::UiDriver driver{world};
  ASSERT_TRUE(driver.Click("OffHelp"));
  world.RunFrame();
  EXPECT_FALSE(ui->HelpScreen->activeSelf());

  auto& gm = GameManager::Instance();
  gm.RacePrice = 500000;
  gm.FinishLap = true;
  game::RacingManager::onRankReceive().Raise(
      {R("12", "Ann", 131.4f), R("7", "me", 140, 401), R("0AI00", "Comet4821", 126.5f), R("13", "Bob", 140, 388)},
      true);
  auto board = Capture("race_result_board_time_trial");
  EXPECT_TRUE(test_support::TextsReadable(world, board, 12));

  // Race again with a purse below the lowest fee: the notice stands in the board's place.
  gm.Mycash = 150;
  ui->TryAgain();
  auto noCash = Capture("race_no_cash_notice");
  EXPECT_FALSE(ui->ResultObj->activeSelf());
  EXPECT_TRUE(test_support::TextsReadable(world, noCash, 2));
}

}  // namespace
