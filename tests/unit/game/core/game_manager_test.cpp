/*
 * Checks the record of game-wide state: the values it starts with in a fresh world, and that a
 * change to it stays through scene loads. Both tests reach it through Instance(), which answers
 * for whichever world is current at the call, so a world has to exist before the record is read.
 */
#include "game/core/game_manager.hpp"

#include <gtest/gtest.h>

#include "tests/support/test_world.hpp"

namespace {

TEST(GameManager, StartsWithTheInitialValuesOfTheRun) {
  engine::World world(gametest::QuietOptions());
  const game::GameManager& gm = game::GameManager::Instance();
  EXPECT_EQ(gm.CurrentLevel, 1);
  EXPECT_EQ(gm.RoomName, "500");
  EXPECT_EQ(gm.MyFbId, "notfb");
  EXPECT_FALSE(gm.GameStatus);
  EXPECT_FALSE(gm.FbName);
  EXPECT_FALSE(gm.MyPlayer);
  EXPECT_FALSE(gm.MyFinish || gm.InRoom || gm.isTrainingMode || gm.FinishLap || gm.isStartGame || gm.isGamePlay ||
               gm.isMenuAd || gm.isFbLogin || gm.isFirstAd);
  EXPECT_EQ(gm.RoomMode, 0);
  EXPECT_EQ(gm.TrackTimeSpend, 0);
  EXPECT_EQ(gm.TimeTrailInfo, 0);
  EXPECT_EQ(gm.MasterId, 0u);
  EXPECT_EQ(gm.RegisterType, 0);
  EXPECT_EQ(gm.Mycash, 0);
  EXPECT_EQ(gm.RacePrice, 0);
  EXPECT_EQ(gm.Private_Pid, 0u);
  EXPECT_EQ(gm.isStartLogin, 0);
}

// Every client world has its own record, and the record outlives scene loads.
TEST(GameManager, IsOneRecordPerWorldThatSurvivesSceneLoads) {
  engine::World a(gametest::QuietOptions());
  a.scenes().SetBuildList({{"One", {}}, {"Two", {}}});
  game::GameManager::Instance().Mycash = 900;
  a.scenes().LoadNow(0);
  a.scenes().Load(1);
  a.RunFrame();
  EXPECT_EQ(&game::GameManager::Instance(), &game::GameManager::Instance());
  EXPECT_EQ(game::GameManager::Instance().Mycash, 900);

  // Constructing b makes it the current world, so the same call now reads a new record with 0. The
  // Scope below turns back to a, whose 900 is untouched.
  engine::World b(gametest::QuietOptions());
  EXPECT_EQ(game::GameManager::Instance().Mycash, 0);
  {
    engine::World::Scope scope(a);
    EXPECT_EQ(game::GameManager::Instance().Mycash, 900);
  }
}

}  // namespace
