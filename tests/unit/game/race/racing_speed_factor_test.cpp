#include "game/race/racing_speed_factor.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "game/race/way_point_ai.hpp"
#include "game/race/way_points.hpp"
#include "net/message_reader.hpp"
#include "net/racing_subjects.hpp"
#include "tests/unit/game/race/online_fixture.hpp"

namespace {

using game::GameManager;
using game::RacingSpeedFactor;
using game::WayPointAi;
using game::WayPoints;
using racetest::HorseEffects;
using racetest::kMyId;
using racetest::kRoomId;
using S = net::RacingSubjects;

constexpr uint16_t kOtherId = 9;

// Counts the gauge lock and unlock events of this device.
struct GaugeWatch {
  int unlocks = 0, locks = 0;
  engine::Subscription on = RacingSpeedFactor::onHitBtn().Subscribe([this] { ++unlocks; });
  engine::Subscription off = RacingSpeedFactor::offHitBtn().Subscribe([this] { ++locks; });
};

class SpeedFactorTest : public racetest::OnlineRaceTest {
 protected:
  // A horse with its follower T and the speed component, owned by `owner`, at base speed 10.
  template <class T>
  RacingSpeedFactor* Make(const std::string& tag, uint32_t owner, engine::GameObject** out = nullptr) {
    engine::GameObject* h = this->template Horse<T>(tag);
    auto* rsf = h->AddComponent<RacingSpeedFactor>();
    h->SendMessage("ClientId", owner);
    h->SendMessage("SpeedVariation", 10.f);
    if (out) *out = h;
    return rsf;
  }
  RacingSpeedFactor* Mine(engine::GameObject** out = nullptr) { return Make<WayPoints>("myPlayer", kMyId, out); }

  static net::Message SpeedRelay(uint16_t sender, float angle) {
    return Relay(S::SpeedFactor, sender, [&](net::MessageWriter& w) { w.WriteSingle(angle); });
  }
};

using TrainingSpeedTest = SpeedFactorTest;

TEST_F(TrainingSpeedTest, GaugeZoneBoundaries) {
  GameManager::Instance().isTrainingMode = true;
  struct Case {
    float angle, change;
    const char* effect;
  };
  const Case cases[] = {{-14.9f, 2, "nitroOn"}, {15.0f, 0.5f, nullptr}, {-34.9f, 0.5f, nullptr},
                        {35.0f, -1, "badFx"},   {0.0f, 2, "nitroOn"},   {-90.f, -1, "badFx"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.angle);
    engine::GameObject* h = nullptr;
    auto* rsf = Mine(&h);
    h->SendMessage("hit", c.angle);
    EXPECT_FLOAT_EQ(rsf->factor, c.change);
    EXPECT_FLOAT_EQ(rsf->speedfactor, 10 + c.change);
    EXPECT_FLOAT_EQ(h->GetComponent<WayPoints>()->TempChngeSpped, 10 + c.change);
    auto* fx = h->GetComponent<HorseEffects>();
    EXPECT_EQ(fx->Count("nitroOn") + fx->Count("badFx"), c.effect ? 1 : 0);
    if (c.effect) {
      EXPECT_EQ(fx->Count(c.effect), 1);
    }
  }
}

TEST_F(TrainingSpeedTest, AGreenHitLastsSixSecondsAndThenUnlocksTheGauge) {
  GameManager::Instance().isTrainingMode = true;
  GaugeWatch gauge;
  engine::GameObject* h = nullptr;
  auto* rsf = Mine(&h);
  h->SendMessage("hit", 3.f);
  RunTo(5.95);
  EXPECT_FLOAT_EQ(rsf->speedfactor, 12);
  EXPECT_EQ(gauge.unlocks, 0);
  RunTo(6.05);
  EXPECT_FLOAT_EQ(rsf->speedfactor, 10);
  EXPECT_EQ(gauge.unlocks, 1);
  EXPECT_EQ(h->GetComponent<HorseEffects>()->Count("nitroOff"), 1);
}

// Hurdle penalties online (on the relayed hit) and in training: the target drops by 1 per hit, a
// second hit restarts the end, and the end returns to the base and unlocks the gauge.
TEST_F(SpeedFactorTest, HurdlePenaltyTiming) {
  struct Case {
    bool training;
    float lasts;
  };
  for (const Case c : {Case{false, 4}, Case{true, 3}}) {
    SCOPED_TRACE(c.training ? "training" : "online");
    GameManager::Instance().isTrainingMode = c.training;
    GaugeWatch gauge;
    engine::GameObject* h = nullptr;
    auto* rsf = Mine(&h);
    auto penalty = [&] {
      if (c.training) h->SendMessage("dandaWajjaTraning");
      else rsf->OnRacingMessage(Relay(S::HitHurdle, kMyId));
    };
    const double t0 = world.frameTime().time();
    penalty();
    EXPECT_TRUE(rsf->isdanda);
    EXPECT_FLOAT_EQ(rsf->speedfactor, 9);
    EXPECT_EQ(gauge.locks, 1);
    RunTo(t0 + 2);
    penalty();
    EXPECT_FLOAT_EQ(rsf->speedfactor, 8);
    RunTo(t0 + 2 + c.lasts - 0.05);
    EXPECT_FLOAT_EQ(rsf->speedfactor, 8);
    EXPECT_EQ(gauge.unlocks, 0);
    RunTo(t0 + 2 + c.lasts + 0.05);
    EXPECT_FALSE(rsf->isdanda);
    EXPECT_FLOAT_EQ(rsf->speedfactor, 10);
    EXPECT_EQ(gauge.unlocks, 1);
    h->SetActive(false);
  }
}

// Overlapping speed changes used to leave the target off the base for the rest of the race,
// because every restore took back the latest gauge result and a penalty end's reset to the base
// was taken back again. Each case is a timeline of relayed messages for this player's horse and
// the target and the gauge unlocks seen at checkpoints.
TEST_F(SpeedFactorTest, OverlappingChangesComeBackToTheBase) {
  enum What { Green, Yellow, Red, Hurdle };
  struct Action {
    double at;
    What what;
  };
  struct Check {
    double at;
    float target;
    int unlocks;
  };
  struct Case {
    const char* name;
    std::vector<Action> actions;
    std::vector<Check> checks;
  };
  const Case cases[] = {
      {"a boost outlasting a hurdle penalty",
       {{0, Green}, {1, Hurdle}},
       {{0.5, 12, 0}, {1.5, 11, 0}, {5.1, 10, 1}, {6.1, 10, 2}, {20, 10, 2}}},
      {"a slow-down outlasting a hurdle penalty",
       {{0, Red}, {1, Hurdle}},
       {{0.5, 9, 0}, {1.5, 8, 0}, {5.1, 10, 1}, {6.1, 10, 2}, {20, 10, 2}}},
      {"two gauge results in a row",
       {{0, Green}, {1, Yellow}},
       {{0.5, 12, 0}, {1.5, 12.5f, 0}, {6.1, 10.5f, 1}, {7.1, 10, 2}}},
      {"a new hit after a penalty end that unlocked the gauge early",
       {{0, Green}, {0.5, Hurdle}, {4.6, Yellow}},
       {{0.6, 11, 0}, {4.55, 10, 1}, {4.7, 10.5f, 1}, {6.1, 10.5f, 2}, {10.7, 10, 3}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    GaugeWatch gauge;
    engine::GameObject* h = nullptr;
    auto* rsf = Mine(&h);
    auto* follower = h->GetComponent<WayPoints>();
    const double t0 = world.frameTime().time();
    size_t next = 0;
    for (const auto& check : c.checks) {
      while (next < c.actions.size() && c.actions[next].at <= check.at) {
        RunTo(t0 + c.actions[next].at);
        switch (c.actions[next].what) {
          case Green: rsf->OnRacingMessage(SpeedRelay(kMyId, 1)); break;
          case Yellow: rsf->OnRacingMessage(SpeedRelay(kMyId, 20)); break;
          case Red: rsf->OnRacingMessage(SpeedRelay(kMyId, 60)); break;
          case Hurdle: rsf->OnRacingMessage(Relay(S::HitHurdle, kMyId)); break;
        }
        ++next;
      }
      RunTo(t0 + check.at);
      EXPECT_FLOAT_EQ(rsf->speedfactor, check.target) << "at " << check.at << " s";
      EXPECT_FLOAT_EQ(follower->TempChngeSpped, check.target) << "at " << check.at << " s";
      EXPECT_EQ(gauge.unlocks, check.unlocks) << "at " << check.at << " s";
    }
    h->SetActive(false);
  }
}

TEST_F(SpeedFactorTest, OnlineTheOwnHorseSendsFirstAndAppliesTheRelayedCopy) {
  Connect();
  engine::GameObject* h = nullptr;
  auto* rsf = Mine(&h);
  auto* fx = h->GetComponent<HorseEffects>();

  h->SendMessage("hit", -20.f);
  net::Message sent = NextRequest();
  EXPECT_EQ(sent.Tag(), S::SpeedFactor);
  net::MessageReader r(sent);
  EXPECT_EQ(r.ReadUInt16(), kRoomId);
  EXPECT_FLOAT_EQ(r.ReadSingle(), -20.f);
  EXPECT_EQ(r.Position(), r.Length());
  EXPECT_FLOAT_EQ(rsf->speedfactor, 10);  // nothing changes before the relay

  rsf->OnRacingMessage(SpeedRelay(kMyId, -20.f));
  EXPECT_FLOAT_EQ(rsf->speedfactor, 10.5f);
  EXPECT_TRUE(log.Contains(std::to_string(kMyId) + " Speed Factor :: " + std::to_string(kMyId)));

  // The own horse jumps when the player presses jump, and not again on the relayed jump.
  h->SendMessage("JumpCall");
  EXPECT_EQ(NextRequest().Tag(), S::Jump);
  EXPECT_EQ(fx->Count("jump"), 1);
  rsf->OnRacingMessage(Relay(S::Jump, kMyId));
  EXPECT_EQ(fx->Count("jump"), 1);

  // A hurdle hit and a progress report go out with the room id; the penalty waits for the relay.
  h->SendMessage("SendHitHurdles");
  net::Message hurdle = NextRequest();
  EXPECT_EQ(hurdle.Tag(), S::HitHurdle);
  EXPECT_EQ(racetest::PayloadOf(hurdle), racetest::Payload([](auto& w) { w.WriteUInt16(kRoomId); }));
  EXPECT_FALSE(rsf->isdanda);
  h->SendMessage("SendmyWayPointsNo", 42);
  net::Message report = NextRequest();
  EXPECT_EQ(report.Tag(), S::myWaypointNo);
  EXPECT_EQ(racetest::PayloadOf(report), racetest::Payload([](auto& w) { w.WriteUInt16(kRoomId).WriteInt32(42); }));

  // Outside a room nothing goes out.
  game::RoomManager::CurrentRoom().reset();
  h->SendMessage("hit", 0.f);
  EXPECT_TRUE(NothingSent());
}

TEST_F(SpeedFactorTest, ACopyFollowsOnlyItsOwnersRelayedMessages) {
  GaugeWatch gauge;
  engine::GameObject* other = nullptr;
  auto* copy = Make<WayPointAi>("OtherHorse", kOtherId, &other);
  auto* mine = Mine();
  auto* fx = other->GetComponent<HorseEffects>();
  other->SendMessage("swp", Lane(20));

  for (auto* rsf : {copy, mine}) rsf->OnRacingMessage(SpeedRelay(kOtherId, 5));
  EXPECT_FLOAT_EQ(copy->speedfactor, 12);
  EXPECT_FLOAT_EQ(other->GetComponent<WayPointAi>()->TempChngeSpped, 12);
  EXPECT_FLOAT_EQ(mine->speedfactor, 10);

  for (auto* rsf : {copy, mine}) rsf->OnRacingMessage(Relay(S::Jump, kOtherId));
  EXPECT_EQ(fx->Count("jump"), 1);
  for (auto* rsf : {copy, mine}) {
    rsf->OnRacingMessage(Relay(S::myWaypointNo, kOtherId, [](auto& w) { w.WriteInt32(3); }));
  }
  EXPECT_TRUE(other->GetComponent<WayPointAi>()->isChangeSpeedNow);  // the copy heard the report

  // Another player's penalty and restore never touch this device's gauge.
  copy->OnRacingMessage(Relay(S::HitHurdle, kOtherId));
  RunTo(world.frameTime().time() + 7);
  EXPECT_EQ(gauge.locks, 0);
  EXPECT_EQ(gauge.unlocks, 0);
  EXPECT_FLOAT_EQ(copy->speedfactor, 10);

  // Tags of the race as a whole, and payloads cut short, change nothing.
  copy->OnRacingMessage(net::Message(S::StartRace, {}));
  copy->OnRacingMessage(net::Message(S::SpeedFactor, {0, kOtherId}));
  EXPECT_FLOAT_EQ(copy->speedfactor, 10);
  EXPECT_TRUE(log.Contains("ended early"));
}

TEST_F(SpeedFactorTest, AnOwnerWhoLeavesMakesTheCopyFallAndVanish) {
  engine::GameObject* other = nullptr;
  Make<WayPointAi>("OtherHorse", kOtherId, &other);
  engine::GameObject* stay = nullptr;
  Make<WayPointAi>("OtherHorse", 11, &stay);
  game::RoomManager::onPlayerLeft().Raise(kOtherId, kMyId);
  EXPECT_TRUE(other->GetComponent<WayPointAi>()->isLeave);
  EXPECT_FALSE(stay->GetComponent<WayPointAi>()->isLeave);
  EXPECT_EQ(other->GetComponent<HorseEffects>()->Count("death"), 1);
  RunTo(world.frameTime().time() + 4.9);
  EXPECT_TRUE(other->activeSelf());
  RunTo(world.frameTime().time() + 0.2);
  EXPECT_FALSE(other->activeSelf());
  EXPECT_TRUE(stay->activeSelf());

  // A horse without the other horses' follower only logs.
  Make<WayPoints>("OtherHorse", 12);
  game::RoomManager::onPlayerLeft().Raise(12, kMyId);
  EXPECT_TRUE(log.Contains("oBJECT OFF CALL "));
}

}  // namespace
