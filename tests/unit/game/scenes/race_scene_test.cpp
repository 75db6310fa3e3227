// The race scene as built: the track's lanes, slots, markers, hurdles and finish, a computer rider's
// whole race on it, and a training run.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "engine/core/game_object.hpp"
#include "engine/core/object_api.hpp"
#include "engine/core/world.hpp"
#include "engine/graphics/camera.hpp"
#include "engine/platform/log.hpp"
#include "game/core/game_manager.hpp"
#include "game/race/controller_logic.hpp"
#include "game/race/my_player_controller.hpp"
#include "game/race/posi_point_info.hpp"
#include "game/race/way_point_ai.hpp"
#include "game/race/way_points.hpp"
#include "game/scenes/race_scene.hpp"
#include "game/scenes/race_track_shape.hpp"

namespace {

using engine::GameObject;
using engine::Vector3;
using game::GameManager;

// Runs the game's own scene builder in a quiet world. Build sets the mode first, then finds the
// controller and runs one frame, and every test starts from it; c is null before.
class RaceSceneTest : public ::testing::Test {
 protected:
  engine::World world{engine::WorldOptions::Quiet()};
  engine::World::Scope scope{world};
  engine::LogCapture log{world.log()};
  game::MyPlayerController* c = nullptr;

  void Build(uint8_t mode, bool training = false) {
    GameManager& gm = GameManager::Instance();
    gm.RoomMode = mode;
    gm.isTrainingMode = training;
    game::BuildRaceScene();
    c = engine::FindObjectOfType<game::MyPlayerController>();
    // On failure this leaves Build only, and not the test that called it. An ASSERT can stand here
    // because Build returns void.
    ASSERT_NE(c, nullptr);
    world.RunFrame();
  }

  // The distance along a lane from its first waypoint to the point nearest `p`.
  static float AlongLane(const engine::Transform& lane, Vector3 p, float* miss) {
    // run is the length walked so far, best the smallest distance to p, and at the run where it
    // was found. Only waypoints are tried, not the stretches between them, so the result is good
    // to about one spacing; the finish test allows 6. A lane without children gives 0 and a miss
    // of 1e9.
    float run = 0, best = 1e9f, at = 0;
    for (int k = 0; k < lane.childCount(); ++k) {
      if (k > 0) run += Vector3::Distance(lane.GetChild(k - 1)->position(), lane.GetChild(k)->position());
      Vector3 w = lane.GetChild(k)->position();
      // Taking p's height leaves the vertical gap out of the miss.
      w.y = p.y;
      if (float d = Vector3::Distance(w, p); d < best) best = d, at = run;
    }
    *miss = best;
    return at;
  }
};

TEST_F(RaceSceneTest, FiveLanesOf443WaypointsRunTheSameDistanceToTheFinish) {
  Build(0);
  const engine::Transform& wps = c->wps->transform();
  ASSERT_EQ(wps.childCount(), 5);
  ASSERT_EQ(c->starts->transform().childCount(), 5);
  GameObject* finish = engine::GameObject::FindWithTag("Finish");
  ASSERT_NE(finish, nullptr);
  for (int lane = 0; lane < 5; ++lane) {
    const engine::Transform& chain = *wps.GetChild(lane);
    ASSERT_EQ(chain.childCount(), 443) << "lane " << lane;
    // The first waypoint floats 0.5 above its start slot, so that height is taken off before the
    // two are compared.
    EXPECT_LT(Vector3::Distance(chain.GetChild(0)->position() - Vector3{0, 0.5f, 0},
                                c->starts->transform().GetChild(lane)->position()),
              0.01f);
    float miss = 0;
    const float toFinish = AlongLane(chain, finish->transform().position(), &miss);
    EXPECT_LT(miss, 9.0f) << "the finish lies across lane " << lane;
    EXPECT_NEAR(toFinish, game::RaceTrackShape::RaceDistance, 6) << "lane " << lane;
    float length = 0;
    for (int k = 1; k < 443; ++k)
      length += Vector3::Distance(chain.GetChild(k - 1)->position(), chain.GetChild(k)->position());
    EXPECT_GT(length, toFinish + 30) << "the lane goes on past the finish for the stop";
  }
}

TEST_F(RaceSceneTest, MarkersAreNumberedInOrderAlongTheTrackAndHurdlesHaveTheirJumpMarks) {
  Build(0);
  GameObject* markers = engine::GameObject::Find("PositionPoints");
  ASSERT_NE(markers, nullptr);
  const engine::Transform& m = markers->transform();
  // Numbering starts at 0000, so the last marker is FinishPoints - 1 and a finished horse's
  // FinishPoints is above every marker's number.
  ASSERT_EQ(m.childCount(), game::PosiPointInfo::FinishPoints);
  for (int i = 0; i < m.childCount(); ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "%04d", i);
    ASSERT_EQ(m.GetChild(i)->gameObject().name(), name);
    if (i > 0) {
      const float gap = Vector3::Distance(m.GetChild(i - 1)->position(), m.GetChild(i)->position());
      ASSERT_GT(gap, 2.3f) << name;
      ASSERT_LT(gap, 2.6f) << name;
    }
  }
  int hurdles = 0, marks = 0;
  for (engine::Transform* h : c->Hurdles->transform().children()) {
    // The comparisons add 0 or 1. Hurdles are told by name and jump marks by tag, as both are
    // children of the same object.
    hurdles += h->gameObject().name() == "dandag";
    marks += h->gameObject().CompareTag("AiHurdle");
  }
  EXPECT_EQ(hurdles, 25) << "five rows, one hurdle for each lane";
  EXPECT_EQ(marks, hurdles);
  EXPECT_TRUE(c->Hurdles->activeSelf());
}

TEST_F(RaceSceneTest, FlatRaceHidesTheHurdles) {
  Build(2);
  EXPECT_FALSE(c->Hurdles->activeSelf());
}

// A base-speed computer rider on the real track: a tight 140 s time trial, every marker counted.
TEST_F(RaceSceneTest, BaseSpeedComputerRiderFinishesInAboutTwoMinutes) {
  Build(2);
  // The rider is placed and started by hand here, not by the race controller's start sequence,
  // whose no-start time-out would otherwise leave for the menu.
  if (auto* logic = engine::FindObjectOfType<game::ControllerLogic>(true)) logic->gameObject().SetActive(false);
  c->InstantiateAiHorese(2, "Rusty", 0);
  GameObject* horse = c->otherHorse.at(0).get();
  auto* ai = horse->GetComponent<game::WayPointAi>();
  c->shuruKaro();
  const double start = world.frameTime().time();
  int lastPoints = 0;
  bool ordered = true;
  // The run goes in half-second steps until the rider is done, so took may read up to 0.5 s long.
  // The 200 s limit ends the loop for a rider that never gets there, and the assertion below then
  // fails.
  while (!ai->isComp && world.frameTime().time() - start < 200) {
    world.RunFor(0.5);
    const int p = horse->GetComponent<game::PosiPointInfo>()->points_;
    // One step back makes ordered false, and the && keeps it false for the rest of the race.
    ordered = ordered && p >= lastPoints;
    lastPoints = p;
  }
  const double took = world.frameTime().time() - start;
  ASSERT_TRUE(ai->isComp) << "no finish in 200 s";
  EXPECT_GT(took, 110);
  EXPECT_LT(took, 125);
  EXPECT_TRUE(ordered) << "markers passed out of order";
  EXPECT_EQ(lastPoints, game::PosiPointInfo::FinishPoints);
  for (const auto& line : log.Lines())
    EXPECT_NE(line.level, engine::LogLevel::Error) << "an error while racing: " << line.text;
}

TEST_F(RaceSceneTest, TrainingRideStartsAfterFourSecondsWithTheCameraBehind) {
  Build(0, true);
  GameObject* me = c->meraHorse.get();
  ASSERT_NE(me, nullptr);
  auto* follower = me->GetComponent<game::WayPoints>();
  ASSERT_NE(follower, nullptr);
  world.RunFor(3.5);
  EXPECT_TRUE(follower->aiwen) << "waits in its stall";
  // This ends 13.5 s into the ride, about 9.5 s after the start at four.
  world.RunFor(10);
  EXPECT_FALSE(follower->aiwen);
  const Vector3 at = me->transform().position();
  EXPECT_GT(Vector3::Distance(at, c->starts->transform().GetChild(2)->position()), 50);
  const Vector3 cam = c->transform().position();
  // Heights are set to 0 so that only the distance along the ground counts.
  const float back = Vector3::Distance({cam.x, 0, cam.z}, {at.x, 0, at.z});
  EXPECT_NEAR(back, 10, 1.5f) << "the follow camera keeps its distance";
  EXPECT_GT(cam.y, at.y + 3);
  // The camera looks down as well, so the product stays under 1: at 10 behind and 5 above,
  // straight astern, it is 10 / 11.18 = 0.89. That leaves 0.8 little room for a sideways lag.
  EXPECT_GT(Vector3::Dot((at - cam).normalized(), me->transform().forward()), 0.8f) << "and looks the horse's way";
}

}  // namespace
