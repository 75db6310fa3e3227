// Race messages that come while this client is still loading the race scene after a join: they
// used to be raised while nobody listened and were lost (the host's computer riders and start).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/race/racing_manager.hpp"
#include "net/message_writer.hpp"
#include "net/racing_subjects.hpp"
#include "net/room_record.hpp"
#include "net/room_subjects.hpp"
#include "tests/support/test_world.hpp"
#include "tests/unit/game/race/race_hud_fixture.hpp"

namespace {

using game::ControllerLogic;
using game::RoomManager;
using racetest::Payload;
using RS = net::RoomSubjects;
using S = net::RacingSubjects;
using Calls = std::vector<std::string>;

class RaceMessageHoldTest : public racetest::RaceHudTest {
 protected:
  // The answer to this client's join of room 21: the host (30, slot 2) and this client (slot 0).
  void Join() {
    server.Send(RS::JoinSuccess, Payload([](net::MessageWriter& w) {
                  net::WriteRoom(w, {.Id = racetest::kRoomId, .Name = "1000", .Mode = 2, .MaxPlayers = 5});
                  net::WritePlayer(w, {.Id = 30, .Name = "host", .IsHost = true, .posi = 2, .DbRegId = "db30"});
                  net::WritePlayer(w, {.Id = racetest::kMyId, .Name = "me", .posi = 0, .DbRegId = "db7"});
                }));
  }
  static void SendAi(gametest::LoopbackServer& server, const std::string& name) {
    server.Send(S::AiGenrate, Payload([&](net::MessageWriter& w) { w.WriteString(name).WriteInt32(0); }));
  }
};

TEST_F(RaceMessageHoldTest, MessagesBeforeTheSceneStartsReachItOnceInOrder) {
  Connect();
  engine::GameObject::Create("RoomManager")->AddComponent<RoomManager>();
  world.RunFrame();
  Join();
  SendAi(server, "Blaze");
  SendAi(server, "Comet");
  server.Send(S::StartRace);
  game::ServerClient* client = game::GameControl::Client();
  ASSERT_TRUE(gametest::PumpUntil(world, [&] { return client->raceHold().held() == 3; }));
  EXPECT_EQ(world.scenes().activeName(), "Race");

  // The race scene comes up: its roster, its racing client, its controller.
  Member(30, 2);
  Member(racetest::kMyId, 0);
  engine::GameObject::Create("RacingManager")->AddComponent<game::RacingManager>();
  Scene();
  EXPECT_FALSE(client->raceHold().holding());
  EXPECT_EQ(horses->calls, (Calls{"other 2", "my 0", "ai 1 Blaze", "ai 3 Comet"}));
  RunTo(world.frameTime().time() + ControllerLogic::kCountdown + 0.5);
  EXPECT_EQ(horses->calls.back(), "go");

  // Live from now on, and nothing held comes again.
  SendAi(server, "Nova");
  ASSERT_TRUE(gametest::PumpUntil(world, [&] { return horses->calls.size() == 6; }));
  world.RunFrames(20);
  EXPECT_EQ(horses->calls, (Calls{"other 2", "my 0", "ai 1 Blaze", "ai 3 Comet", "go", "ai 4 Nova"}));
  EXPECT_FALSE(log.Contains("second start is ignored"));
}

// A leave before the scene started drops what was held: the next race does not see it.
TEST_F(RaceMessageHoldTest, LeaveDropsTheHeldMessages) {
  Connect();
  engine::GameObject::Create("RoomManager")->AddComponent<RoomManager>();
  world.RunFrame();
  Join();
  server.Send(S::StartRace);
  game::ServerClient* client = game::GameControl::Client();
  ASSERT_TRUE(gametest::PumpUntil(world, [&] { return client->raceHold().held() == 1; }));
  engine::GameObject::Create("RoomManager")->AddComponent<RoomManager>();
  world.RunFrame();
  server.Send(RS::LeaveSuccess);
  ASSERT_TRUE(gametest::PumpUntil(world, [&] { return !client->raceHold().holding(); }));
  EXPECT_EQ(client->raceHold().held(), 0u);
}

}  // namespace
