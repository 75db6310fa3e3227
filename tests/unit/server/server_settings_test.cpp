#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>
#include <fstream>

#include "server/server_settings.hpp"
#include "tests/support/temp_dir.hpp"

namespace {

namespace fs = std::filesystem;
using server::CommandLine;

class ServerSettingsTest : public ::testing::Test {
 protected:
  test_support::TempDir temp_{"server-settings"};
  const fs::path& dir_ = temp_.Path();
};

TEST_F(ServerSettingsTest, ParsesTheCommandLine) {
  auto c =
      CommandLine::Parse({"--data", dir_.string(), "--port", "5000", "--http-port=8080", "--hash-iterations", "1000"});
  ASSERT_EQ(c.action, CommandLine::Action::Run) << c.error;
  EXPECT_EQ(c.settings.dataDir, dir_);
  EXPECT_EQ(c.settings.port, 5000);
  EXPECT_EQ(c.settings.httpPort, 8080);
  EXPECT_EQ(c.settings.hashIterations, 1000u);
  EXPECT_FALSE(c.settings.socialDirectoryOpen);  // local play unless opened
  EXPECT_TRUE(
      CommandLine::Parse({"--data", dir_.string(), "--social-directory-open", "yes"}).settings.socialDirectoryOpen);
  EXPECT_EQ(CommandLine::Parse({"--help"}).action, CommandLine::Action::Help);
  EXPECT_EQ(CommandLine::Parse({"--version"}).action, CommandLine::Action::Version);
}

TEST_F(ServerSettingsTest, ExplainsBadCommandLines) {
  const std::vector<std::vector<std::string>> bad = {{},
                                                     {"--port", "4296"},
                                                     {"--data"},
                                                     {"--data", dir_.string(), "--port", "70000"},
                                                     {"--data", dir_.string(), "--frobnicate"},
                                                     {"--data", dir_.string(), "--hash-iterations", "0"},
                                                     {"--data", dir_.string(), "--social-directory-open", "maybe"},
                                                     {"--data", dir_.string(), "--time-scale", "0.5"},
                                                     {"--data", dir_.string(), "--time-scale", "fast"},
                                                     {"--data", dir_.string(), "--time-scale", "nan"},
                                                     {"--data", dir_.string(), "--push-port", "70000"}};
  for (const auto& args : bad) {
    const auto c = CommandLine::Parse(args);
    EXPECT_EQ(c.action, CommandLine::Action::Error);
    EXPECT_FALSE(c.error.empty());
  }
}

TEST_F(ServerSettingsTest, TheStoreIsTheDataFoldersFileUnlessNamedAndItsPasswordIsNeverShown) {
  auto plain = CommandLine::Parse({"--data", dir_.string()});
  ASSERT_EQ(plain.action, CommandLine::Action::Run) << plain.error;
  EXPECT_FALSE(plain.settings.StoreAt().IsPostgres());
  EXPECT_EQ(plain.settings.StoreAt().File(), dir_ / "gallopra.db");

  auto file = CommandLine::Parse({"--data", dir_.string(), "--store", "sqlite:/srv/other.db"});
  ASSERT_EQ(file.action, CommandLine::Action::Run) << file.error;
  EXPECT_EQ(file.settings.StoreAt().File(), "/srv/other.db");

  // From server.conf, with a password: used whole, described without it.
  std::ofstream(dir_ / "server.conf") << "store = postgresql://game:s3cret@db.example:5433/gallopra?sslmode=require\n";
  auto pg = CommandLine::Parse({"--data", dir_.string()});
  ASSERT_EQ(pg.action, CommandLine::Action::Run) << pg.error;
  const auto where = pg.settings.StoreAt();
  ASSERT_TRUE(where.IsPostgres());
  EXPECT_EQ(where.Url(), "postgresql://game:s3cret@db.example:5433/gallopra?sslmode=require");
  EXPECT_EQ(where.Describe(), "the PostgreSQL database gallopra on db.example:5433");

  // Refused values are not repeated: the text may hold a password.
  for (const char* bad :
       {"mysql://game:s3cret@db/x", "postgresql://game:s3cret@db/x?nosuchoption=1", "sqlite:", "s3cret"}) {
    const auto c = CommandLine::Parse({"--data", dir_.string(), "--store", bad});
    EXPECT_EQ(c.action, CommandLine::Action::Error) << bad;
    EXPECT_EQ(c.error.find("s3cret"), std::string::npos) << c.error;
  }
}

TEST_F(ServerSettingsTest, TheConfigFileIsReadAndTheCommandLineWins) {
  std::ofstream(dir_ / "server.conf") << "# comment\nport = 5001\nworkers = 3  # inline\nhttp_port = 8081\n"
                                      << "race_timeout_ms = 1200\ntime_trial_race_timeout_ms = 900\n"
                                      << "silent_member_after_ms = 4000\n"
                                      << "push_port = 4298\nmax_friends = 20\npush_keep_s = 60\nrelay_per_minute = 5\n"
                                      << "daily_reward = 1500\nvideo_rewards_per_hour = 4\nrace_checks = no\n";
  auto c = CommandLine::Parse({"--data", dir_.string(), "--port", "5002"});
  ASSERT_EQ(c.action, CommandLine::Action::Run) << c.error;
  EXPECT_EQ(c.settings.pushPort, 4298);
  EXPECT_EQ(c.settings.maxFriends, 20);
  EXPECT_EQ(c.settings.pushKeep, std::chrono::seconds(60));
  EXPECT_EQ(c.settings.relayPerMinute, 5);
  EXPECT_EQ(c.settings.dailyReward, 1500);
  EXPECT_EQ(c.settings.videoReward, 2000);
  EXPECT_EQ(c.settings.videoRewardsPerHour, 4);
  EXPECT_FALSE(c.settings.raceChecks);
  EXPECT_EQ(c.settings.port, 5002);
  EXPECT_EQ(c.settings.workers, 3);
  EXPECT_EQ(c.settings.httpPort, 8081);
  EXPECT_EQ(c.settings.raceTimeout, std::chrono::milliseconds(1200));
  EXPECT_EQ(c.settings.timeTrialRaceTimeout, std::chrono::milliseconds(900));
  EXPECT_EQ(c.settings.silentMemberAfter, std::chrono::milliseconds(4000));

  std::ofstream(dir_ / "server.conf") << "port = many\n";
  c = CommandLine::Parse({"--data", dir_.string()});
  EXPECT_EQ(c.action, CommandLine::Action::Error);
  EXPECT_NE(c.error.find("server.conf:1"), std::string::npos) << c.error;
}

TEST_F(ServerSettingsTest, TheTimeScaleShortensTheRaceClocks) {
  auto c = CommandLine::Parse({"--data", dir_.string(), "--time-scale", "4"});
  ASSERT_EQ(c.action, CommandLine::Action::Run) << c.error;
  EXPECT_EQ(c.settings.RaceTimeoutFor(false), std::chrono::milliseconds(75000));
  EXPECT_EQ(c.settings.RaceTimeoutFor(true), std::chrono::milliseconds(42500));
  EXPECT_EQ(c.settings.SilentMemberAfter(), std::chrono::milliseconds(3750));
  EXPECT_EQ(server::ServerSettings{}.RaceTimeoutFor(true), std::chrono::milliseconds(170000));
}

TEST_F(ServerSettingsTest, TheWrittenTemplateParses) {
  server::ServerSettings s;
  s.dataDir = dir_;
  s.WriteConfigTemplate();
  EXPECT_TRUE(s.LoadConfigFile().empty());
  EXPECT_TRUE(fs::exists(dir_ / "server.conf"));
}

}  // namespace

namespace {

// The connection limit follows the descriptors a process may open, less a reserve, and never
// goes above what they or connection ids allow.
TEST(ServerSettingsLimits, TheConnectionLimitFollowsTheDescriptorLimit) {
  struct Case {
    int setting;
    std::uint64_t descriptors;
    int expected;
  };
  for (const Case& c :
       {Case{0, 1024, 768}, Case{0, 1u << 20, 65535}, Case{0, 100, 16}, Case{5000, 1024, 768}, Case{500, 1024, 500}}) {
    server::ServerSettings s;
    s.maxConnections = c.setting;
    EXPECT_EQ(s.EffectiveMaxConnections(c.descriptors), c.expected) << c.setting << " / " << c.descriptors;
  }
  server::ServerSettings s;
  EXPECT_EQ(s.Set("max_outbound_kib", "64"), "");
  EXPECT_EQ(s.maxOutboundBytes, 64u * 1024);
  EXPECT_NE(s.Set("max_outbound_kib", "8"), "");
  EXPECT_NE(s.Set("max_unsigned_per_address", "0"), "");
}

}  // namespace
