/*
 * Checks the client's command line in two steps: parsing, which gives back an error text or
 * nothing, and the client's start, which answers an unusable profile name with exit code 2.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/client_app.hpp"
#include "app/options.hpp"

namespace {

// Puts a program name first, as main would receive it, and parses the rest into `o`. The result is
// empty on success, so callers use ASSERT_FALSE for a good line.
std::optional<std::string> Parse(std::vector<std::string> args, app::Options& o) {
  args.insert(args.begin(), "gallopra");
  std::vector<char*> argv;
  // These pointers go into the strings of `args`, so the insertion above must come first: it may
  // move them.
  for (auto& a : args) argv.push_back(a.data());
  return app::ParseOptions(static_cast<int>(argv.size()), argv.data(), o);
}

TEST(Options, ReadsEveryKindOfValue) {
  app::Options o;
  ASSERT_FALSE(Parse({"--headless", "--fast", "--frames", "120", "--profile", "bob", "--server", "[::1]:4300",
                      "--exit-on-scene", "MainMenu_horse", "--timeout", "30", "--bot"},
                     o));
  EXPECT_TRUE(o.headless && o.fast && o.bot);
  EXPECT_EQ(o.frames, 120);
  EXPECT_EQ(o.profile, "bob");
  EXPECT_EQ(o.server, "[::1]:4300");
  EXPECT_EQ(o.exitOnScene, "MainMenu_horse");
  EXPECT_EQ(o.timeout, 30);

  app::Options bot;
  ASSERT_FALSE(Parse(
      {"--bot", "--mode", "timetrial", "--exit-after-race", "--shots", "out", "--time-scale", "4", "--buy", "8"}, bot));
  // The mode's name is stored as a number: "timetrial" is 1, and the default checked below is 2.
  EXPECT_EQ(bot.botMode, 1);
  // 8 is the highest value accepted; the refusals below try 0 and 9 on either side of the range.
  EXPECT_EQ(bot.botBuy, 8);
  EXPECT_TRUE(bot.exitAfterRace);
  EXPECT_EQ(bot.shotsDir, "out");
  EXPECT_EQ(bot.timeScale, 4);
  app::Options friendly;
  ASSERT_FALSE(Parse({"--bot", "--befriend", "--invite", "--accept-invites"}, friendly));
  EXPECT_TRUE(friendly.befriend && friendly.invite && friendly.acceptInvites);
  EXPECT_EQ(app::Options{}.botMode, 2) << "a bot races the flat race unless told otherwise";
}

TEST(Options, RefusesBadCommandLinesWithAReason) {
  struct Case {
    std::vector<std::string> args;
    std::string says;
  };
  // Each line breaks one rule, and `says` is only a part of the expected message, so the wording
  // around it may change.
  const Case cases[] = {
      {{"--frames"}, "needs a value"},
      {{"--frames", "ten"}, "whole number"},
      {{"--frames", "-5"}, "whole number"},
      {{"--timeout", "1.5"}, "whole number"},
      {{"--password", "hunter2"}, "never taken on the command line"},
      {{"--wat"}, "unknown option --wat"},
      {{"--bot", "--mode", "steeplechase"}, "hurdles, flat or timetrial"},
      {{"--exit-after-race"}, "go with --bot"},
      {{"--buy", "1"}, "go with --bot"},
      {{"--bot", "--buy", "0"}, "1 to 8"},
      {{"--bot", "--buy", "9"}, "1 to 8"},
      {{"--invite"}, "go with --bot"},
      {{"--training"}, "go with --bot"},
      {{"--bot", "--time-scale", "0.5"}, "from 1 to 100"},
      {{"--bot", "--time-scale", "x"}, "from 1 to 100"},
      {{"--headless", "--fast", "--time-scale", "2"}, "no real clock"},
  };
  for (const auto& c : cases) {
    app::Options o;
    const auto error = Parse(c.args, o);
    // Stops here when a bad line was accepted, since the check below reads the error text.
    ASSERT_TRUE(error) << c.args[0];
    EXPECT_NE(error->find(c.says), std::string::npos) << *error;
  }
}

// A profile name becomes a folder and a log file name: it must not reach outside them.
TEST(Options, AProfileNameThatCouldLeaveItsFolderStopsTheClientBeforeItStarts) {
  for (const char* name : {"../etc", "a/b", "", "..", "with space", "x\ny"}) {
    app::Options o;
    o.headless = true;
    // One headless frame keeps the run short should a name be let through.
    o.frames = 1;
    o.profile = name;
    EXPECT_EQ(app::RunClient(o), 2) << name;
  }
}

}  // namespace
