// A player's horse and another client's copy of it, fed the same relayed messages between frames,
// stay within one waypoint of each other over a whole race; a copy that started late is brought
// back by the owner's progress reports.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <random>

#include "game/race/racing_speed_factor.hpp"
#include "game/race/way_point_ai.hpp"
#include "game/race/way_points.hpp"
#include "net/racing_subjects.hpp"
#include "tests/unit/game/race/online_fixture.hpp"

namespace {

using game::RacingSpeedFactor;
using game::WayPointAi;
using game::WayPoints;
using S = net::RacingSubjects;

constexpr uint16_t kOwner = 7;

class RaceSyncTest : public racetest::OnlineRaceTest {
 protected:
  // An oval of `n` waypoints (two straights and two half circles), `shift` to the side.
  engine::GameObject* Oval(int n, float shift) {
    auto* lane = engine::GameObject::Create("oval");
    const float straight = 300, radius = 60;
    const float perimeter = 2 * straight + 2 * 3.14159265f * radius;
    for (int i = 0; i < n; ++i) {
      float s = perimeter * i / n;
      engine::Vector3 p;
      if (s < straight) {
        p = {radius, 0, s};
      } else if (s < straight + 3.14159265f * radius) {
        float a = (s - straight) / radius;
        p = {radius * std::cos(a), 0, straight + radius * std::sin(a)};
      } else if (s < 2 * straight + 3.14159265f * radius) {
        p = {-radius, 0, straight - (s - straight - 3.14159265f * radius)};
      } else {
        float a = (s - 2 * straight - 3.14159265f * radius) / radius;
        p = {-radius * std::cos(a), 0, -radius * std::sin(a)};
      }
      auto* wp = engine::GameObject::Create("wp", &lane->transform());
      wp->transform().SetPosition(p + engine::Vector3{shift, 0, 0});
    }
    return lane;
  }
};

TEST_F(RaceSyncTest, TheOwnHorseAndItsCopyStayWithinOneWaypoint) {
  game::GameManager::Instance().MyPlayer->Id = 99;  // this world only watches both
  auto* own = Horse<WayPoints>("myPlayer", {60, 0, 0});
  auto* copy = Horse<WayPointAi>("OtherHorse", {1060, 0, 0});
  RacingSpeedFactor* speeds[2];
  int k = 0;
  for (auto* h : {own, copy}) {
    speeds[k++] = h->AddComponent<RacingSpeedFactor>();
    h->SendMessage("ClientId", uint32_t{kOwner});
    h->SendMessage("SpeedVariation", 11.2f);
  }
  own->SendMessage("swp", Oval(443, 0));
  copy->SendMessage("swp", Oval(443, 1000));
  own->SendMessage("resume");
  own->SendMessage("StarRaceTimer");
  auto relay = [&](const net::Message& m) {
    for (auto* s : speeds) s->OnRacingMessage(m);
  };
  auto* ownFx = own->GetComponent<racetest::HorseEffects>();
  auto* wp = own->GetComponent<WayPoints>();
  auto* ai = copy->GetComponent<WayPointAi>();
  std::mt19937 random(13);
  size_t reportsSent = 0;
  int worstEarly = 0, worst = 0;
  for (int frame = 0; frame < 60 * 130 && !wp->isComp; ++frame) {
    // The copy's client started its countdown half a second late.
    if (frame == 30) {
      copy->SendMessage("resume");
      copy->SendMessage("StarRaceTimer");
    }
    world.RunFrame();
    // What the server relays arrives between frames, at both horses alike.
    if (frame % 240 == 120) {
      const float angle = std::uniform_real_distribution<float>(-60, 60)(random);
      relay(Relay(S::SpeedFactor, kOwner, [&](auto& w) { w.WriteSingle(angle); }));
    }
    if (frame % 900 == 450) relay(Relay(S::HitHurdle, kOwner));
    for (; reportsSent < ownFx->reports.size(); ++reportsSent) {
      const int32_t n = ownFx->reports[reportsSent];
      relay(Relay(S::myWaypointNo, kOwner, [&](auto& w) { w.WriteInt32(n); }));
    }
    (frame < 60 * 30 ? worstEarly : worst) =
        std::max(frame < 60 * 30 ? worstEarly : worst, std::abs(wp->point - ai->point));
  }
  EXPECT_GT(reportsSent, 10u);
  EXPECT_GT(wp->point, 300);
  EXPECT_GE(worstEarly, 2);
  EXPECT_LE(worst, 1);
}

}  // namespace
