#include "game/race/way_point_ai.hpp"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "engine/physics/capsule_collider.hpp"
#include "game/menus/horse_skin_selection.hpp"
#include "game/race/jump_ai.hpp"
#include "game/race/waypoint_ai.hpp"
#include "tests/unit/game/race/race_fixture.hpp"

namespace {

using game::GameManager;
using game::WayPointAi;
using racetest::HorseEffects;

class WayPointAiTest : public racetest::RaceTest {
 protected:
  engine::GameObject* horse = nullptr;
  WayPointAi* ai = nullptr;
  HorseEffects* fx = nullptr;
  std::vector<std::tuple<std::string, float, float, int32_t>> laps;
  engine::Subscription lapSub = WayPointAi::AiLapComp().Subscribe(
      [this](const std::string& n, float t, float tt, int32_t w) { laps.emplace_back(n, t, tt, w); });

  void Start(const std::string& tag, int n = 200) {
    horse = Horse<WayPointAi>(tag);
    ai = horse->GetComponent<WayPointAi>();
    fx = horse->GetComponent<HorseEffects>();
    horse->SendMessage("swp", Lane(n));
    horse->SendMessage("resume");
    horse->SendMessage("StarRaceTimer");
  }

  // Sets this device's player and whether it hosts the room.
  static void Host(bool isHost) {
    auto& me = GameManager::Instance().MyPlayer;
    me = std::make_shared<game::Player>();
    me->Id = 7;
    me->IsHost = isHost;
  }
};

// The correction used to slow copies that were behind, and stacked: a copy at 40 got -4 on a
// report of 41 or 42 and nothing on 40 or 43. It now corrects towards the report, from the copy's
// own speed, whatever came before.
TEST_F(WayPointAiTest, PositionCorrectionTowardsTheReport) {
  struct Case {
    int32_t report;
    float offset;
  };
  const Case cases[] = {{40, 0}, {41, 0}, {39, 0}, {42, 5}, {43, 5}, {44, 5}, {38, -4}, {30, -4}};
  Start("OtherHorse");
  horse->SendMessage("SpeedVariation", 12.f);
  ai->point = 40;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.report);
    for (int twice = 0; twice < 2; ++twice) {
      horse->SendMessage("CheckMyWaypoint", c.report);
      EXPECT_FLOAT_EQ(ai->TempChngeSpped, 12 + c.offset);
      EXPECT_EQ(ai->isChangeSpeedNow, c.offset != 0);
    }
  }
  // A relayed speed change during a correction keeps the offset on the new speed.
  horse->SendMessage("CheckMyWaypoint", 44);
  ai->UpdateSpeed(14);
  EXPECT_FLOAT_EQ(ai->TempChngeSpped, 19);
  EXPECT_FLOAT_EQ(ai->TempCurrentSpeed, 14);
}

// The correction makes up the reported gap and no more: a corrected copy ends up that far from an
// uncorrected twin on the same lane, and its target returns to its type's speed, not to 10.
TEST_F(WayPointAiTest, ACorrectionMakesUpTheReportedGapAndReturnsToTheTypesSpeed) {
  for (int32_t gap : {2, -3}) {
    SCOPED_TRACE(gap);
    auto* twin = Horse<WayPointAi>("OtherHorse", {10, 0, 0});
    auto* twinAi = twin->GetComponent<WayPointAi>();
    Start("OtherHorse", 300);
    twin->SendMessage("swp", Lane(300, 4, {10, 0, 0}));
    twin->SendMessage("resume");
    for (auto* h : {horse, twin}) h->SendMessage("SpeedVariation", 12.f);
    RunTo(world.frameTime().time() + 1);
    horse->SendMessage("CheckMyWaypoint", ai->point + gap);
    EXPECT_EQ(ai->TempWaypoint, twinAi->point);
    EXPECT_FLOAT_EQ(ai->TempChngeSpped, gap > 0 ? 17 : 8);
    EXPECT_TRUE(world.RunUntil([&] { return !ai->isChangeSpeedNow; }, 60 * 6));
    EXPECT_FLOAT_EQ(ai->TempChngeSpped, 12);
    // The copy eases back to its own speed and keeps what it made up.
    RunTo(world.frameTime().time() + 50);
    EXPECT_NEAR(ai->speed, 12, 0.1f);
    const float ahead = horse->transform().position().z - twin->transform().position().z;
    EXPECT_NEAR(ahead, gap * 4.0f, 1.5f);
    horse->SetActive(false);
    twin->SetActive(false);
  }

  // A later report within one waypoint ends a correction at once.
  Start("OtherHorse");
  horse->SendMessage("SpeedVariation", 12.f);
  horse->SendMessage("CheckMyWaypoint", ai->point + 5);
  EXPECT_GT(ai->correctionToGo(), 0);
  horse->SendMessage("CheckMyWaypoint", ai->point - 1);
  EXPECT_FALSE(ai->isChangeSpeedNow);
  EXPECT_FLOAT_EQ(ai->TempChngeSpped, 12);
}

TEST_F(WayPointAiTest, OnALaneThatLoopsTheGapIsTheShorterWayRound) {
  Start("OtherHorse", 50);
  ai->loop = true;
  ai->point = 49;
  horse->SendMessage("CheckMyWaypoint", 0);  // just past the start: one ahead of the copy
  EXPECT_FALSE(ai->isChangeSpeedNow);
  horse->SendMessage("CheckMyWaypoint", 2);
  EXPECT_FLOAT_EQ(ai->TempChngeSpped, 15);
}

TEST_F(WayPointAiTest, StopSequenceAfterTheLap) {
  Host(false);
  Start("AiHorse");
  auto* anim = horse->GetComponent<engine::Animator>();
  RunTo(2);
  horse->SendMessage("StopTimeBase", 140.f);
  const double t0 = world.frameTime().time();
  struct Step {
    double at;
    float playback, target;
    bool stopped;
  };
  const Step steps[] = {{0.05, 0.8f, 7, false}, {1.05, 0.7f, 6, false}, {2.05, 0.6f, 4, false},
                        {2.55, 0.8f, 4, false}, {3.85, 0.8f, 4, false}, {3.95, 0.8f, 0, true}};
  for (const auto& s : steps) {
    RunTo(t0 + s.at);
    SCOPED_TRACE(s.at);
    EXPECT_FLOAT_EQ(anim->speed, s.playback);
    EXPECT_FLOAT_EQ(ai->TempChngeSpped, s.target);
    EXPECT_FLOAT_EQ(ai->TempCurrentSpeed, s.target);
    EXPECT_EQ(ai->aiwen, s.stopped);
    EXPECT_EQ(fx->Count("LapCompleteNow"), s.stopped ? 1 : 0);
    EXPECT_GE(ai->speed, s.stopped ? 0 : 7);
  }
  EXPECT_TRUE(anim->GetBool("stop"));
  EXPECT_EQ(fx->Count("CompRoundPosi"), 1);
  // Not the host: no result for the controller, but the same stop.
  EXPECT_TRUE(laps.empty());
}

TEST_F(WayPointAiTest, OnlyTheHostReportsAComputerRidersLap) {
  struct Case {
    bool host;
    const char* tag;
    bool reported;
  };
  const Case cases[] = {{true, "AiHorse", true}, {false, "AiHorse", false}, {true, "OtherHorse", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.tag) + (c.host ? " on the host" : " elsewhere"));
    laps.clear();
    Host(c.host);
    Start(c.tag);
    horse->SendMessage("AssignAiName", std::string("Comet4821"));
    GameManager::Instance().TimeTrailInfo = 61.5f;
    const double t0 = world.frameTime().time();
    RunTo(t0 + 3);
    auto* finish = Marker("finish", 0, "Finish");
    ai->OnTriggerEnter(*finish->GetComponent<engine::BoxCollider>());
    ai->OnTriggerEnter(*finish->GetComponent<engine::BoxCollider>());
    ASSERT_EQ(laps.size(), c.reported ? 1u : 0u);
    if (c.reported) {
      EXPECT_EQ(std::get<0>(laps[0]), "Comet4821");
      EXPECT_NEAR(std::get<1>(laps[0]), 3, 0.021);
      EXPECT_FLOAT_EQ(std::get<2>(laps[0]), 61.5f);
      EXPECT_EQ(std::get<3>(laps[0]), -10);
    }
    // Race time stops with the lap.
    const float spent = ai->TimeSpend;
    RunTo(world.frameTime().time() + 1);
    EXPECT_EQ(ai->TimeSpend, spent);
    horse->SetActive(false);
    finish->SetActive(false);
  }
}

TEST_F(WayPointAiTest, TimeTrialStopAndALeftOwner) {
  Host(true);
  Start("AiHorse");
  RunTo(2);
  const int32_t reached = ai->point;
  horse->SendMessage("StopTimeBase", 140.f);
  horse->SendMessage("StopTimeBase", 141.f);
  ASSERT_EQ(laps.size(), 1u);
  EXPECT_EQ(std::get<2>(laps[0]), 140.f);
  EXPECT_EQ(std::get<3>(laps[0]), reached);

  // A copy whose owner left never registers a finish, by the line or at its lane's end.
  auto* left = Horse<WayPointAi>("OtherHorse");
  auto* leftAi = left->GetComponent<WayPointAi>();
  leftAi->isLeave = true;
  left->SendMessage("swp", Lane(4));
  left->SendMessage("resume");
  auto* finish = Marker("finish", 100, "Finish");
  leftAi->OnTriggerEnter(*finish->GetComponent<engine::BoxCollider>());
  RunTo(world.frameTime().time() + 3);
  EXPECT_FALSE(leftAi->isComp);
  EXPECT_TRUE(leftAi->aiwen);
}

TEST_F(WayPointAiTest, AComputerRiderRunsItsTypesSpeedAndIgnoresHurdles) {
  Host(true);
  for (int32_t type : {9, 0}) {
    SCOPED_TRACE(type);
    Start("AiHorse");
    auto* skin = horse->AddComponent<game::HorseSkinSelection>();
    if (type != 0) skin->AssignSkin(type);  // a computer rider of type 0 keeps the default
    const float base = type == 9 ? 12.f : 10.f;
    EXPECT_FLOAT_EQ(ai->speed, base);
    auto* hurdle = Hurdle("dandag", 30);
    ai->OnTriggerEnter(*hurdle->GetComponent<engine::CapsuleCollider>());
    EXPECT_EQ(hurdle->name(), "dandi");
    EXPECT_EQ(hurdle->GetComponent<racetest::HurdleEffects>()->offs, 1);
    EXPECT_TRUE(fx->heard.empty());  // no penalty, no message
    for (int s = 0; s < 8; ++s) {
      RunTo(world.frameTime().time() + 1);
      EXPECT_FLOAT_EQ(ai->speed, base);
    }
    horse->SetActive(false);
  }
}

TEST_F(WayPointAiTest, JumpMarksMakeAComputerRiderJump) {
  Start("AiHorse");
  horse->AddComponent<game::JumpAi>();
  Marker("mark", 8, "AiHurdle");
  Marker("other", 16);
  RunTo(2.5);
  EXPECT_EQ(fx->Count("jump"), 1);
}

TEST_F(WayPointAiTest, SceneryRunsItsOwnPath) {
  auto* path = Lane(4, 2);  // 0, 2, 4, 6
  path->transform().GetChild(2)->SetRotation(engine::Quaternion::Euler(0, 90, 0));
  // Made as a scene makes it: its settings are in place before it wakes.
  auto* boat = engine::GameObject::Create("boat");
  boat->transform().SetPosition({5, 0, -3});
  boat->SetActive(false);
  auto* follower = boat->AddComponent<game::waypoint_AI>();
  follower->waypoint_parent = path;
  follower->speed = 4;
  follower->rot_speed = 2;
  boat->SetActive(true);
  EXPECT_EQ(boat->transform().position(), (engine::Vector3{0, 0, 0}));
  world.RunFor(1);
  EXPECT_GT(boat->transform().position().z, 3);
  EXPECT_GT(boat->transform().eulerAngles().y, 1);  // turning towards waypoint 2's heading
  world.RunFor(3);
  EXPECT_TRUE(follower->aiwen);
  EXPECT_NEAR(boat->transform().position().z, 6, 0.1f);
  follower->loop = true;
  follower->resume();
  world.RunFor(0.5);
  EXPECT_FALSE(follower->aiwen);
}

}  // namespace
