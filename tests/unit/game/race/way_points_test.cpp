#include "game/race/way_points.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include "engine/physics/capsule_collider.hpp"
#include "engine/physics/rigidbody.hpp"
#include "tests/unit/game/race/race_fixture.hpp"

namespace {

using game::GameManager;
using game::WayPoints;
using racetest::HorseEffects;
using racetest::HurdleEffects;

class WayPointsTest : public racetest::RaceTest {
 protected:
  engine::GameObject* horse = nullptr;
  WayPoints* wp = nullptr;
  HorseEffects* fx = nullptr;
  std::vector<std::pair<float, int32_t>> laps;
  double lapAt = -1;  // game time of the first lap completion
  engine::Subscription lapSub;

  // The player's horse on a straight lane of `n` waypoints 4 apart, started at once.
  void Start(int n = 60, bool startRace = true) {
    horse = Horse<WayPoints>("myPlayer");
    wp = horse->GetComponent<WayPoints>();
    fx = horse->GetComponent<HorseEffects>();
    lapSub = WayPoints::onOnLapComp().Subscribe([this](float t, int32_t w) {
      if (laps.empty()) lapAt = world.frameTime().time();
      laps.emplace_back(t, w);
    });
    horse->SendMessage("swp", Lane(n));
    horse->SendMessage("resume");
    if (startRace) horse->SendMessage("StarRaceTimer");
  }
};

TEST_F(WayPointsTest, EasingIsSlowAndTheSameAtAnyFrameRate) {
  Start();
  wp->UpdateSpeed(12);
  world.RunFrame();
  // One 1/60 s frame: w = 3t^2 - 2t^3 = 0.00082, so the speed gains about 0.0017.
  EXPECT_NEAR(wp->speed - 10, 2 * 0.000824f, 1e-5f);

  // A 6 s boost gains the same at 30 frames a second as at 60 (the easing runs in 1/60 s steps).
  auto gainAt = [](float frameTime) {
    game::LaneMotion m;
    m.TempChngeSpped = 12;
    for (float t = 0; t < 6 - 1e-4f; t += frameTime) m.Ease(frameTime);
    return m.speed - 10;
  };
  EXPECT_NEAR(gainAt(1 / 60.f), 0.51f, 0.02f);
  EXPECT_NEAR(gainAt(1 / 30.f), gainAt(1 / 60.f), 1e-3f);
  EXPECT_NEAR(gainAt(1 / 20.f), gainAt(1 / 60.f), 1e-3f);
}

TEST_F(WayPointsTest, ATargetBelowSevenLeavesTheSpeedAtSeven) {
  // Base 10 after a slow gauge result and three hurdle penalties: target 6.
  game::LaneMotion m;
  m.TempChngeSpped = 6;
  float lowest = m.speed;
  for (int frame = 0; frame < 60 * 60; ++frame) {
    m.Ease(1 / 60.f);
    lowest = std::min(lowest, m.speed);
  }
  EXPECT_FLOAT_EQ(m.speed, 7);
  EXPECT_FLOAT_EQ(lowest, 7);
}

TEST_F(WayPointsTest, ASpeedChangeMovesTheHorseWithinItsSegment) {
  Start(10);
  wp->speed = wp->TempChngeSpped = 2;  // 4 units take 2 s at this speed
  world.RunFor(1);
  const float before = horse->transform().position().z;
  EXPECT_NEAR(before, 2, 0.1f);
  wp->speed = wp->TempChngeSpped = 3;
  world.RunFrame();
  // The new speed applies to the whole second since the segment began: 3 units, not 2 + 1/20.
  EXPECT_NEAR(horse->transform().position().z, 3, 0.1f);
}

TEST_F(WayPointsTest, FollowsTheLaneAndTurnsTowardsTheTrackAhead) {
  Start(40);
  world.RunFor(3);
  // At 10 units a second the horse passed waypoint 7 (z 28) and heads for 8.
  EXPECT_EQ(wp->point, 8);
  EXPECT_NEAR(horse->transform().position().z, 30, 1.0f);
  EXPECT_NEAR(horse->transform().position().y, -0.495f, 0.01f);
  EXPECT_NEAR(horse->transform().forward().z, 1, 1e-3f);
}

TEST_F(WayPointsTest, ReportsProgressEverySixSecondsUntilTheLapIsComplete) {
  Start(200);
  RunTo(5.9);
  EXPECT_TRUE(fx->reports.empty());
  RunTo(6.1);
  ASSERT_EQ(fx->reports.size(), 1u);
  EXPECT_EQ(fx->reports[0], wp->point);
  RunTo(12.1);
  EXPECT_EQ(fx->reports.size(), 2u);
  horse->SendMessage("StopTimeBase", 12.5f);
  RunTo(30);
  EXPECT_EQ(fx->reports.size(), 2u);
}

TEST_F(WayPointsTest, RaceTimeCountsInPhysicsStepsWhileTheRaceRuns) {
  auto& gm = GameManager::Instance();
  gm.TrackTimeSpend = 0;
  Start(200, false);
  world.RunFor(1);
  EXPECT_EQ(gm.TrackTimeSpend, 0);  // not before the race starts
  horse->SendMessage("StarRaceTimer");
  world.RunFor(2);
  EXPECT_NEAR(gm.TrackTimeSpend, 2, 0.021);
  horse->SendMessage("StopTimeBase", 3.f);
  world.RunFor(2);
  EXPECT_NEAR(gm.TrackTimeSpend, 2, 0.021);
}

TEST_F(WayPointsTest, Hurdles) {
  struct Case {
    const char* name;
    bool training;
    bool jumping;
    const char* penalty;  // what the horse sends, or nullptr
    bool knocked;
  };
  const Case cases[] = {
      {"dandag", false, false, "SendHitHurdles", true},
      {"dandag", true, false, "dandaWajjaTraning", true},
      {"dandag", false, true, nullptr, false},
      {"dando", false, false, nullptr, true},
      {"dando", true, true, nullptr, false},
      {"dandi", false, false, nullptr, false},
  };
  Start();
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.name) + (c.training ? " training" : " online") + (c.jumping ? " jumping" : ""));
    GameManager::Instance().isTrainingMode = c.training;
    horse->GetComponent<engine::Animator>()->Play(c.jumping ? "Jump" : "Run");
    fx->Clear();
    auto* hurdle = Hurdle(c.name, 100);
    wp->OnTriggerEnter(*hurdle->GetComponent<engine::CapsuleCollider>());
    EXPECT_EQ(hurdle->name(), "dandi");
    EXPECT_EQ(fx->Count("SendHitHurdles") + fx->Count("dandaWajjaTraning"), c.penalty ? 1 : 0);
    if (c.penalty) {
      EXPECT_EQ(fx->Count(c.penalty), 1);
    }
    EXPECT_EQ(hurdle->GetComponent<HurdleEffects>()->offs, c.knocked ? 1 : 0);
    EXPECT_EQ(hurdle->GetComponent<engine::CapsuleCollider>()->isTrigger, !c.knocked);
    EXPECT_EQ(hurdle->GetComponent<engine::Rigidbody>()->useGravity(), c.knocked);
    // A hurdle acts on its first contact only.
    fx->Clear();
    horse->GetComponent<engine::Animator>()->Play("Run");
    wp->OnTriggerEnter(*hurdle->GetComponent<engine::CapsuleCollider>());
    EXPECT_TRUE(fx->heard.empty());
  }
}

TEST_F(WayPointsTest, TheFinishCountsOnceAndTheHorseStopsAfterFourPointSevenFiveSeconds) {
  GameManager::Instance().TimeTrailInfo = 33.5f;
  GameManager::Instance().MyFinish = false;
  Start(200);
  // The line is crossed through the physics, as on the track.
  Marker("finish", 20, "Finish");
  RunTo(2.2);
  ASSERT_EQ(laps.size(), 1u);
  const double finishedAt = lapAt;
  EXPECT_EQ(laps[0], std::make_pair(33.5f, -10));
  EXPECT_TRUE(wp->isComp && wp->isFinish && GameManager::Instance().MyFinish);

  // A second crossing and a late time-out change nothing.
  auto* second = Marker("finish2", 150, "Finish");
  wp->OnTriggerEnter(*second->GetComponent<engine::BoxCollider>());
  horse->SendMessage("StopTimeBase", 50.f);
  EXPECT_EQ(laps.size(), 1u);
  EXPECT_EQ(wp->waypointNoR, -10);

  auto* anim = horse->GetComponent<engine::Animator>();
  RunTo(finishedAt + 4.6);
  EXPECT_FALSE(wp->aiwen);
  EXPECT_EQ(fx->Count("LapCompleteNow"), 0);
  EXPECT_GE(wp->speed, 7);
  RunTo(finishedAt + 4.9);
  EXPECT_TRUE(wp->aiwen);
  EXPECT_EQ(fx->Count("LapCompleteNow"), 1);
  EXPECT_TRUE(anim->GetBool("stop"));
  EXPECT_FLOAT_EQ(anim->speed, 0.6f);
  const float z = horse->transform().position().z;
  RunTo(finishedAt + 8);
  EXPECT_EQ(fx->Count("LapCompleteNow"), 1);
  EXPECT_FLOAT_EQ(horse->transform().position().z, z);
}

TEST_F(WayPointsTest, TheTimeTrialClockStopsTheHorseWhereItIs) {
  Start(200);
  RunTo(3);
  const int32_t reached = wp->point;
  horse->SendMessage("StopTimeBase", 140.f);
  ASSERT_EQ(laps.size(), 1u);
  EXPECT_EQ(laps[0], std::make_pair(140.f, reached));
  // The finish line after the clock ran out keeps the clock's result.
  auto* finish = Marker("finish", 100, "Finish");
  wp->OnTriggerEnter(*finish->GetComponent<engine::BoxCollider>());
  EXPECT_EQ(laps.size(), 1u);
  EXPECT_EQ(wp->waypointNoR, reached);
}

// A horse that misses the finish line used to stand at the end of its lane with no result, and the
// race never ended.
TEST_F(WayPointsTest, TheEndOfALaneThatDoesNotLoopIsTheFinish) {
  GameManager::Instance().TimeTrailInfo = 7;
  Start(6);  // 20 units
  RunTo(4);
  ASSERT_EQ(laps.size(), 1u);
  EXPECT_EQ(laps[0].second, -10);
  EXPECT_TRUE(wp->aiwen);
  RunTo(10);
  EXPECT_EQ(fx->Count("LapCompleteNow"), 1);
}

TEST_F(WayPointsTest, ALaneThatLoopsStartsAgainAtWaypointZero) {
  Start(5);
  wp->loop = true;
  RunTo(2.5);
  EXPECT_FALSE(wp->aiwen);
  EXPECT_LE(wp->point, 2);
  EXPECT_TRUE(laps.empty());
}

TEST_F(WayPointsTest, NothingMovesWithoutALaneOrBeforeTheStart) {
  auto* idle = Horse<WayPoints>("myPlayer", {1, 0, 1});
  idle->SendMessage("resume");
  auto* waiting = Horse<WayPoints>("myPlayer", {5, 0, 0});
  waiting->SendMessage("swp", Lane(10, 4, {5, 0, 0}));
  world.RunFor(1);
  EXPECT_EQ(idle->transform().position(), (engine::Vector3{1, 0, 1}));
  EXPECT_EQ(waiting->transform().position(), (engine::Vector3{5, 0, 0}));
}

}  // namespace
