// The latency probe and the host hand-over in a room on the simulated clock.
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/application.hpp"
#include "game/race/master_switch.hpp"
#include "game/race/racing_manager.hpp"
#include "game/rooms/ping_player.hpp"
#include "net/racing_subjects.hpp"
#include "net/room_subjects.hpp"
#include "tests/unit/game/race/race_hud_fixture.hpp"

namespace {

using game::GameManager;
using game::RoomManager;
using RS = net::RoomSubjects;
using S = net::RacingSubjects;
using Tags = std::vector<uint16_t>;

class PingPlayerTest : public racetest::RaceHudTest {
 protected:
  game::PingPlayer* ping = nullptr;

  // Members are added after Connect, whose scene load would take their rows away.
  void Probe() {
    GameManager::Instance().InRoom = true;
    ping = engine::GameObject::Create("PlayerInfo")->AddComponent<game::PingPlayer>();
    world.RunFrame();
    RoomManager::onStartPingInRoom().Raise();
  }
  void RunFor(double seconds) { RunTo(world.frameTime().time() + seconds); }
};

TEST_F(PingPlayerTest, AloneSendsNothing) {
  Connect();
  Member(racetest::kMyId, 0);
  Probe();
  RunFor(25);
  EXPECT_TRUE(Requests().empty());
}

// A member whose probes stop is reported on this client's third cycle; one whose probe arrived
// between two cycles is not.
TEST_F(PingPlayerTest, SilentMemberIsReportedOnTheThirdCycle) {
  Connect();
  Member(racetest::kMyId, 0);
  auto silent = Member(30, 1);
  auto talking = Member(40, 2);
  Probe();
  RunFor(10);
  EXPECT_EQ(Requests(), Tags{RS::PingSend});
  RunFor(10);
  RoomManager::onPingReceive().Raise(40);
  EXPECT_EQ(talking->Ping, 0);
  EXPECT_EQ(Requests(), Tags{RS::PingSend});
  EXPECT_EQ(silent->Ping, 2);
  RunFor(10);
  EXPECT_EQ(Requests(), (Tags{RS::PingSend, RS::KickPlayer}));
  EXPECT_EQ(silent->Ping, 3);
  EXPECT_EQ(talking->Ping, 1);
}

// A rider that has finished goes on probing, so that those still racing do not report it as
// silent; only its own reports stop.
TEST_F(PingPlayerTest, FinishedRiderKeepsProbing) {
  Connect();
  Member(racetest::kMyId, 0);
  Member(30, 1);
  Probe();
  GameManager::Instance().FinishLap = true;
  for (int cycle = 0; cycle < 4; ++cycle) {
    RunFor(10);
    EXPECT_EQ(Requests(), Tags{RS::PingSend}) << cycle;
  }
  // Back in the menu (not in a room) probing is suspended.
  GameManager::Instance().InRoom = false;
  RunFor(20);
  EXPECT_TRUE(Requests().empty());
  // The sign-in scene takes the roster's object away.
  GameManager::Instance().isGamePlay = false;
  world.RunFrame();
  world.RunFrame();
  EXPECT_EQ(engine::GameObject::Find("PlayerInfo"), nullptr);
}

class HandOverTest : public racetest::RaceHudTest {
 protected:
  // The host (30) leaves 5 s after the scene started and names this client; the requests of the
  // next 16 s with the moment each was seen.
  std::vector<std::pair<uint16_t, int>> HostLeaves(bool computerRiderCame) {
    Connect();
    GameManager::Instance().MasterId = 30;
    Member(30, 0)->IsHost = true;
    Member(racetest::kMyId, 1);
    Scene();
    const double t0 = world.frameTime().time();
    if (computerRiderCame) game::RacingManager::onAiReceive().Raise("Comet4821", 0);
    RunTo(t0 + 5);
    RoomManager::IsHost() = true;  // as the member-left notice sets it
    RoomManager::onPlayerLeft().Raise(30, racetest::kMyId);
    game::PlayerInfo::onMasterChange().Raise(racetest::kMyId);
    std::vector<std::pair<uint16_t, int>> seen;
    for (int s = 6; s <= 21; ++s) {
      RunTo(t0 + s + 0.1);
      for (uint16_t tag : Requests()) seen.emplace_back(tag, s);
    }
    return seen;
  }
};

TEST_F(HandOverTest, NewHostTakesOverTheStart) {
  const auto seen = HostLeaves(false);
  // 2 s after the notice the new host places missing horses and waits its own 10 s.
  EXPECT_EQ(seen, (std::vector<std::pair<uint16_t, int>>{{S::AiGenrate, 17}, {S::StartRace, 20}}));
  EXPECT_TRUE(logic->GetComponent<game::MasterSwitch>()->isMaster);
  EXPECT_EQ(GameManager::Instance().MasterId, racetest::kMyId);
  EXPECT_EQ(logic->PlPosiList, (std::vector<int32_t>{1, 0}));
}

TEST_F(HandOverTest, ComputerRidersAreNotAskedForTwice) {
  EXPECT_EQ(HostLeaves(true), (std::vector<std::pair<uint16_t, int>>{{S::StartRace, 20}}));
}

TEST_F(HandOverTest, OthersOnlyRecordTheNewHost) {
  Connect();
  Member(30, 0)->IsHost = true;
  Member(racetest::kMyId, 1);
  Member(40, 2);
  Scene();
  game::PlayerInfo::onMasterChange().Raise(40);
  RunTo(world.frameTime().time() + 14);
  EXPECT_TRUE(Requests().empty());
  EXPECT_EQ(GameManager::Instance().MasterId, 40u);
  EXPECT_FALSE(logic->GetComponent<game::MasterSwitch>()->isMaster);
}

// A real suspension of the application leaves the room (the window hears no pause on minimising);
// without a connection there is nothing to leave.
TEST_F(HandOverTest, SuspensionLeavesTheRoom) {
  Member(racetest::kMyId, 0);
  Scene();
  engine::Application::NotifyPause(true);
  EXPECT_TRUE(log.Contains("No client assigned to DragObject!"));
  engine::Application::NotifyPause(false);
  Connect();
  Member(racetest::kMyId, 0);
  Scene();
  engine::Application::NotifyPause(true);
  EXPECT_EQ(Requests(), Tags{RS::Leave});
}

}  // namespace
