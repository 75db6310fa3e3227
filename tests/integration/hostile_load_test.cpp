// One server, twenty players who sign in, meet in rooms of five and race to the results, and a
// hundred attackers beside them. The attackers connect from 127.0.0.2-11, ten from each address,
// so the server's limit on connections per address that have not signed in (32) does not turn
// them away before they attack; no limit of the server is raised.
#include <gtest/gtest.h>

#include <chrono>

#include "net/login_subjects.hpp"
#include "net/room_subjects.hpp"
#include "tests/support/hostile_scene.hpp"
#include "tests/support/test_client.hpp"
#include "tests/support/test_server.hpp"

namespace {

using namespace testing_support;
using namespace std::chrono_literals;

TEST(HostileLoadTest, GoodPlayersFinishTheirRacesBesideAHundredAttackers) {
  DataDir dir("hostile");
  // Half frames are given a second, so that the stalling attackers come back several times.
  TestServer server(dir.Path(), [](server::ServerSettings& s) {
    s.frameTimeout = 1000ms;
    // The players stop the needle and finish far faster than horses run.
    s.raceChecks = false;
    s.logLevel = server::Log::Level::Info;
  });
  server.Start();

  const HostileSceneOptions options;
  const HostileSceneResult result = RunHostileScene(server.Port(), options);
  for (const auto& e : result.errors) ADD_FAILURE() << e;
  EXPECT_EQ(result.relayMicros.size(), static_cast<std::size_t>(options.goodClients * options.movesPerRider));

  const std::size_t perKind = static_cast<std::size_t>(options.attackers) / result.attacks.size();
  for (const auto& kind : result.attacks) {
    SCOPED_TRACE(kind.name);
    EXPECT_GE(kind.opened, perKind) << "every attacker got its connection";
    if (kind.name == "garbage" || kind.name == "oversized length" || kind.name == "half frame") {
      // Each attacker's last connection may be cut short by the end of the run.
      EXPECT_GE(kind.closedByServer + perKind + 1, kind.opened) << "the server closes what breaks the framing";
      EXPECT_GT(kind.closedByServer, 0u);
    }
  }
  EXPECT_TRUE(server.LogContains("exceeds the maximum"));
  EXPECT_TRUE(server.LogContains("was not complete within 1000 ms"));
  EXPECT_TRUE(server.LogContains("too many failed attempts"));

  // The server is alive and answers a newcomer; every room ended with its race.
  auto late = ConnectedClient(server.Port());
  late->AddUser("late", "late-pw");
  ExpectNext(*late, net::LoginSubjects::AddUserSuccess);
  late->Login("late", "late-pw");
  ExpectNext(*late, net::LoginSubjects::LoginSuccess);
  late->Send(net::RoomSubjects::GetOpenRooms);
  EXPECT_TRUE(ExpectNext(*late, net::RoomSubjects::GetOpenRooms).empty());
}

}  // namespace
