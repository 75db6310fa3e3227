// Friends with real processes: a gallopra-server with its push channel and two bots. They race
// together (flat, with computer riders), ask each other on the result board and become friends.
// Back in the menu the inviting bot opens a room and invites its friend, whom its panel shows
// online, by a pushed notification; the invited bot, waiting in the menu, joins that very room.
// Then the inviter signs in again and its friend hears that it came online.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "server/server_keys.hpp"
#include "tests/e2e/child_process.hpp"
#include "tests/support/temp_dir.hpp"
#include "tests/support/test_key.hpp"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using e2e::Process;
using e2e::ReadAll;
using e2e::WaitForLine;

// Server and bots run this much faster than real time; the second bot, started once the first
// one's room is open, still has the host's wait for late joiners to sign in and join.
constexpr const char* kTimeScale = "2";

int64_t Count(const fs::path& database, const char* query) {
  int64_t n = -1;
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(database.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_busy_timeout(db, 1000);
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, query, -1, &st, nullptr) == SQLITE_OK) {
      if (sqlite3_step(st) == SQLITE_ROW) n = sqlite3_column_int64(st, 0);
      sqlite3_finalize(st);
    }
  }
  sqlite3_close(db);
  return n;
}

bool WaitFor(const std::function<bool()>& done, std::chrono::seconds limit) {
  const auto until = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < until) {
    if (done()) return true;
    std::this_thread::sleep_for(100ms);
  }
  return false;
}

TEST(BotFriends, TwoRidersBecomeFriendsAndOneInvitesTheOtherIntoItsRoomByANotification) {
  test_support::TempDir data("bot-friends");
  const fs::path& dir = data.Path();
  const fs::path serverLog = dir / "log" / "gallopra-server.log";
  server::ServerKeys::WriteFileAtomically(dir / "server_key.pem", testing_support::TestKeyPem(), 0600);
  Process server({GALLOPRA_SERVER_BINARY, "--data", dir.string(), "--port", "0", "--bind", "127.0.0.1", "--http-port",
                  "0", "--push-port", "0", "--hash-iterations", "1000", "--workers", "2", "--time-scale", kTimeScale},
                 dir / "server.out");
  const std::string port =
      WaitForLine(serverLog, std::regex("Game server listening on 127\\.0\\.0\\.1 port ([0-9]+)"), 30s);
  ASSERT_FALSE(port.empty()) << ReadAll(dir / "server.out.err");
  const std::string webPort =
      WaitForLine(serverLog, std::regex("HTTP services listening on 127\\.0\\.0\\.1 port ([0-9]+)"), 5s);
  const std::string pushPort =
      WaitForLine(serverLog, std::regex("push channel listening on 127\\.0\\.0\\.1 port ([0-9]+)"), 5s);
  ASSERT_FALSE(webPort.empty() || pushPort.empty()) << ReadAll(serverLog);

  auto bot = [&](const std::string& name, const char* role) {
    std::vector<std::string> args{GALLOPRA_CLIENT_BINARY,
                                  "--headless",
                                  "--bot",
                                  "--mode",
                                  "flat",
                                  "--befriend",
                                  role,
                                  "--time-scale",
                                  kTimeScale,
                                  "--profile",
                                  name,
                                  "--config-dir",
                                  (dir / name).string(),
                                  "--log",
                                  (dir / (name + ".log")).string(),
                                  "--server",
                                  "127.0.0.1:" + port,
                                  "--web",
                                  "http://127.0.0.1:" + webPort + "/",
                                  "--push-port",
                                  pushPort,
                                  "--public-key",
                                  (dir / "PublicKey.xml").string()};
    return std::make_unique<Process>(std::move(args), dir / (name + ".out"));
  };
  const fs::path hostLog = dir / "host.log", guestLog = dir / "guest.log";
  auto host = bot("host", "--invite");
  const std::string hostClient = WaitForLine(serverLog, std::regex("client ([0-9]+) signed in as"), 30s);
  ASSERT_FALSE(hostClient.empty()) << ReadAll(hostLog);
  const std::string firstRoom =
      WaitForLine(serverLog, std::regex("client " + hostClient + " created room ([0-9]+)"), 40s);
  ASSERT_FALSE(firstRoom.empty()) << ReadAll(hostLog);
  auto guest = bot("guest", "--accept-invites");
  const std::string guestClient =
      WaitForLine(serverLog, std::regex("client (?!" + hostClient + " )([0-9]+) signed in as"), 30s);
  ASSERT_FALSE(guestClient.empty()) << ReadAll(guestLog);
  const std::string guestJoins = "client " + guestClient + " joined room ";

  // One race together, then each asks the other on the board; one request is accepted.
  ASSERT_FALSE(WaitForLine(serverLog, std::regex(guestJoins + firstRoom + " "), 40s).empty()) << ReadAll(guestLog);
  const fs::path database = dir / "gallopra.db";
  ASSERT_TRUE(WaitFor([&] { return Count(database, "SELECT COUNT(*) FROM friendships") == 1; }, 90s))
      << "host:\n"
      << ReadAll(hostLog) << "\nguest:\n"
      << ReadAll(guestLog);
  EXPECT_EQ(Count(database, "SELECT COUNT(*) FROM friend_requests"), 0) << "the open request was answered";

  // The host's next room, its friend online in its panel, the invitation by the push channel, and
  // the guest in that room.
  const std::size_t sinceFriends = ReadAll(serverLog).size();
  const std::string secondRoom =
      WaitForLine(serverLog, std::regex("client " + hostClient + " created room ([0-9]+)"), 60s, sinceFriends);
  ASSERT_FALSE(secondRoom.empty()) << ReadAll(hostLog);
  EXPECT_FALSE(WaitForLine(hostLog, std::regex("bot: clicked .+ \\(a friend is online\\)"), 20s).empty())
      << ReadAll(hostLog);
  EXPECT_FALSE(
      WaitForLine(guestLog, std::regex("bot: clicked .+JoinButton \\(it accepts the invitation\\)"), 20s).empty())
      << ReadAll(guestLog);
  EXPECT_FALSE(WaitForLine(serverLog, std::regex(guestJoins + secondRoom + " "), 20s, sinceFriends).empty())
      << ReadAll(guestLog);

  // The host signs in again: its friend hears of it.
  const std::size_t guestSoFar = ReadAll(guestLog).size();
  host.reset();
  host = bot("host", "--invite");
  EXPECT_FALSE(WaitForLine(guestLog, std::regex("friend login online:: "), 40s, guestSoFar).empty())
      << ReadAll(guestLog);
}

}  // namespace
