// A whole training ride with the connection to a recording server still up: the race components
// send it nothing, the gauge and the knocked hurdles act on the horse at once, and the ride ends
// with its game-over panel, the ad request and the way back through the splash.
#include <gtest/gtest.h>

#include <memory>

#include "engine/core/game_object.hpp"
#include "engine/core/object_api.hpp"
#include "engine/core/time.hpp"
#include "engine/core/world.hpp"
#include "engine/ui/button.hpp"
#include "game/core/game_control.hpp"
#include "game/core/game_manager.hpp"
#include "game/race/my_player_controller.hpp"
#include "game/race/racing_speed_factor.hpp"
#include "game/race/ui_controller.hpp"
#include "game/scenes/scene_list.hpp"
#include "tests/support/loopback_server.hpp"
#include "tests/support/test_world.hpp"

namespace {

using game::GameManager;

TEST(TrainingRide, SendsNothingAndEndsWithTheGameOverPanelAndTheWayBack) {
  gametest::LoopbackServer server;
  ASSERT_TRUE(server.ok());
  auto world = std::make_unique<engine::World>(gametest::QuietOptions());
  engine::World::Scope scope(*world);
  gametest::UseTestBuildSettings(*world, server.port());
  game::RegisterScenes(*world);
  world->scenes().LoadNow(game::SceneIndex::Splash);
  ASSERT_TRUE(gametest::PumpUntil(*world, [&] { return world->scenes().activeName() == "Login"; }));
  ASSERT_TRUE(server.WaitForClient());
  ASSERT_TRUE(game::GameControl::Client());
  while (server.WaitForMessage(std::chrono::milliseconds(200))) {
  }

  std::vector<int32_t> adCodes;
  auto ads = game::UiController::OnSendAdsCall().Subscribe([&](int32_t c) { adCodes.push_back(c); });
  GameManager& gm = GameManager::Instance();
  gm.isTrainingMode = true;
  gm.RoomMode = 0;
  world->scenes().Load(game::SceneIndex::Race);
  world->RunFrames(3);
  ASSERT_EQ(world->scenes().activeName(), "Race");
  auto* ui = engine::FindObjectOfType<game::UiController>();
  auto* player = engine::FindObjectOfType<game::MyPlayerController>();
  ASSERT_TRUE(ui && player && player->meraHorse);
  ui->OffHelp();
  auto* speed = player->meraHorse->GetComponent<game::RacingSpeedFactor>();
  ASSERT_NE(speed, nullptr);

  // The rider stops the needle whenever the gauge takes it, and never jumps: the hurdles are
  // knocked, each costing a speed unit.
  bool changedAtOnce = false, slowed = false;
  for (int frame = 0; frame < 60 * 150 && !(ui->GameOver && ui->GameOver->activeSelf()); ++frame) {
    const float before = speed->speedfactor;
    if (player->hitBtn && player->hitBtn->interactable && player->hitBtn->gameObject().activeInHierarchy()) {
      player->hit();
      changedAtOnce = changedAtOnce || speed->speedfactor != before;
    }
    world->RunFrame();
    slowed = slowed || speed->speedfactor < before - 0.5f;
  }
  EXPECT_TRUE(ui->GameOver->activeSelf()) << "the ride reached its end";
  EXPECT_TRUE(changedAtOnce) << "a stopped needle acts on the horse in the same frame";
  EXPECT_TRUE(slowed) << "a knocked hurdle slows the horse";
  EXPECT_EQ(adCodes, std::vector<int32_t>{1});
  EXPECT_FALSE(server.WaitForMessage(std::chrono::milliseconds(300))) << "a training ride sends the server nothing";

  ui->GoMainMenu();
  world->RunFrames(2);
  EXPECT_EQ(world->scenes().activeName(), "Splash");
  EXPECT_FALSE(gm.isTrainingMode);
  engine::Time::SetTimeScale(1);
}

}  // namespace
