// A whole online race with real processes: a gallopra-server and three bots of one mode and tier
// race with two computer riders. Each bot collects the day's reward in the menu, the first one also
// buys horse 1 and rides it, and the others' clients dress it as that type. Every bot reaches the
// result board, they agree on the order, and the purses the server holds afterwards are the start
// plus the reward, less the horse and the fee, plus the prize of each place.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "engine/core/game_object.hpp"
#include "engine/core/world.hpp"
#include "game/scenes/scene_list.hpp"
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

// The race runs this many times faster than real time, on the server and in every bot: a race of
// about two minutes in one, and the host's ten seconds for late joiners still leave the other two
// bots, started once the room is open, time to sign in and join on a slow machine.
constexpr const char* kTimeScale = "2";
constexpr auto kRaceLimit = 150s;         // real time for the whole race, sign-in to the last result line
constexpr int64_t kStartingCash = 50000;  // a new guest's purse
constexpr int64_t kDailyReward = 2000;
constexpr int64_t kHorse1Price = 1000;

// Prize of a 1-based place in a room of that fee: the pot is five fees; the first four places
// take a half, a quarter, 15 % and 10 % of it.
int64_t Prize(int place, int64_t fee) {
  const int64_t pot = fee * 5;
  switch (place) {
    case 1: return pot / 2;
    case 2: return pot / 4;
    case 3: return pot * 15 / 100;
    case 4: return pot / 10;
    default: return 0;
  }
}

// The race scene of this build has its track (the lanes' parent "wps") and its result board
// ("ResultObj", built hidden by the HUD); until it has both, no race can be ridden to its pay-out
// and the test is skipped.
bool RaceSceneCanBeRidden() {
  engine::WorldOptions o;
  o.logToStderr = false;
  engine::World world(o);
  engine::World::Scope scope(world);
  game::RegisterScenes(world);
  world.scenes().LoadNow(game::SceneIndex::Race);
  bool track = false, board = false;
  for (auto& object : world.objects()) {
    track = track || object->name() == "wps";
    board = board || object->name() == "ResultObj";
  }
  return track && board;
}

// The first column of every row of `query`, as numbers.
std::vector<int64_t> Column(const fs::path& database, const char* query) {
  std::vector<int64_t> purses;
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(database.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, query, -1, &st, nullptr) == SQLITE_OK) {
      while (sqlite3_step(st) == SQLITE_ROW) purses.push_back(sqlite3_column_int64(st, 0));
      sqlite3_finalize(st);
    }
  }
  sqlite3_close(db);
  return purses;
}

TEST(BotRace, ThreeBotsCollectTheirRewardOneBuysAHorseAndThePursesAddUp) {
  if (!RaceSceneCanBeRidden())
    GTEST_SKIP() << "the race scene has no track or no result board yet: no race can be ridden to its pay-out";
  test_support::TempDir data("bot-race");
  const fs::path& dir = data.Path();
  server::ServerKeys::WriteFileAtomically(dir / "server_key.pem", testing_support::TestKeyPem(), 0600);
  Process server({GALLOPRA_SERVER_BINARY, "--data", dir.string(), "--port", "0", "--bind", "127.0.0.1", "--http-port",
                  "0", "--hash-iterations", "1000", "--workers", "2", "--time-scale", kTimeScale},
                 dir / "server.out");
  const std::string port = WaitForLine(dir / "log" / "gallopra-server.log",
                                       std::regex("Game server listening on 127\\.0\\.0\\.1 port ([0-9]+)"), 30s);
  ASSERT_FALSE(port.empty()) << ReadAll(dir / "server.out.err");
  const std::string webPort = WaitForLine(dir / "log" / "gallopra-server.log",
                                          std::regex("HTTP services listening on 127\\.0\\.0\\.1 port ([0-9]+)"), 10s);
  ASSERT_FALSE(webPort.empty());

  auto bot = [&](int i) {
    const std::string name = "bot" + std::to_string(i);
    std::vector<std::string> args{GALLOPRA_CLIENT_BINARY,
                                  "--headless",
                                  "--bot",
                                  "--mode",
                                  "flat",
                                  "--exit-after-race",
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
                                  "--public-key",
                                  (dir / "PublicKey.xml").string()};
    if (i == 1) args.insert(args.end(), {"--buy", "1"});
    return std::make_unique<Process>(std::move(args), dir / (name + ".out"));
  };
  // The first bot collects its reward, buys its horse and opens the room; the others, started as it
  // leaves the shop, find the room (their own reward takes them longer than its last clicks) and join.
  std::vector<std::unique_ptr<Process>> bots;
  bots.push_back(bot(1));
  ASSERT_FALSE(WaitForLine(dir / "bot1.log", std::regex("bot: rides horse 1"), 40s).empty())
      << ReadAll(dir / "bot1.log");
  bots.push_back(bot(2));
  bots.push_back(bot(3));
  // The room's name is its entry fee (the tier the menu picked for a new player's purse).
  const std::string feeText =
      WaitForLine(dir / "log" / "gallopra-server.log", std::regex("created room [0-9]+ \"([0-9]+)\""), 10s);
  ASSERT_FALSE(feeText.empty());
  const int64_t fee = std::stoll(feeText);

  const auto until = std::chrono::steady_clock::now() + kRaceLimit;
  const std::regex line("^race result: rank ([1-5]) of ([1-5]), purse ([0-9]+)\n$");
  std::vector<int> ranks;
  std::vector<int64_t> purses;
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE("bot" + std::to_string(i + 1));
    EXPECT_EQ(bots[i]->Wait(until), 0) << ReadAll(dir / ("bot" + std::to_string(i + 1) + ".log"));
    const std::string out = ReadAll(dir / ("bot" + std::to_string(i + 1) + ".out"));
    std::smatch m;
    ASSERT_TRUE(std::regex_match(out, m, line)) << "standard output: \"" << out << "\"";
    EXPECT_EQ(std::stoi(m[2]), 5) << "three bots and two computer riders";
    ranks.push_back(std::stoi(m[1]));
    purses.push_back(std::stoll(m[3]));
    const int64_t horse = i == 0 ? kHorse1Price : 0;
    EXPECT_EQ(purses.back(), kStartingCash + kDailyReward - horse - fee + Prize(ranks.back(), fee));
    // Every client dresses the first bot's horse as the type it bought.
    EXPECT_NE(ReadAll(dir / ("bot" + std::to_string(i + 1) + ".log")).find("rides horse type 1"), std::string::npos);
  }
  std::vector<int> sorted = ranks;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end()) << "each bot has a place of its own";

  server.Stop();
  ASSERT_EQ(server.Wait(std::chrono::steady_clock::now() + 30s), 0);
  std::sort(purses.begin(), purses.end());
  EXPECT_EQ(Column(dir / "gallopra.db", "SELECT cash FROM accounts ORDER BY cash"), purses)
      << "the server holds what each client was paid";
  EXPECT_EQ(Column(dir / "gallopra.db", "SELECT horse FROM owned_horses"), std::vector<int64_t>{1})
      << "the server recorded the one purchase";
}

}  // namespace
