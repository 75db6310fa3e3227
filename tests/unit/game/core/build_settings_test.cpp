/*
 * Checks how BuildSettings gets its values: from JSON text, from the settings file of the current
 * world, and from the overrides for server, web address and push port. LoadJson returns a list of
 * problems, while each override returns an error that tests false on success. Bad input must leave
 * the earlier value in place, so the tests plant a value or rely on a default and look for it
 * afterwards.
 */
#include "game/core/build_settings.hpp"

#include <gtest/gtest.h>

#include "engine/platform/log.hpp"
#include "tests/support/test_world.hpp"

namespace {

TEST(BuildSettings, ReadsEveryGroupOfTheSettingsFile) {
  game::BuildSettings b;
  auto problems = b.LoadJson(R"({
    "server": {"address": "10.0.0.5", "port": 5000},
    "accounts": {"guestPassword": "g", "linkedAccountPassword": "l"},
    "web": {"baseUrl": "http://127.0.0.1:9000/"},
    "push": {"port": 6001},
    "store": {"feedbackEmail": "a@b.example"},
    "ads": {"bannerId": "banner"},
    "friends": {"defaultFriendName": "Pal", "defaultFriendFbId": "42", "testEntries": ["x", "y"]}
  })");
  EXPECT_TRUE(problems.empty());
  EXPECT_EQ(b.serverAddress, "10.0.0.5");
  EXPECT_EQ(b.serverPort, 5000);
  EXPECT_EQ(b.pushPort, 6001);
  EXPECT_EQ(b.guestPassword, "g");
  EXPECT_EQ(b.linkedAccountPassword, "l");
  EXPECT_EQ(b.feedbackEmail, "a@b.example");
  EXPECT_EQ(b.bannerId, "banner");
  EXPECT_EQ(b.defaultFriendFbId, "42");
  EXPECT_EQ(b.friendTestEntries, (std::vector<std::string>{"x", "y"}));
  // The feed address is the web base address with "ad_images/" appended, which relies on the base
  // ending in a slash.
  EXPECT_EQ(b.FeedBaseUrl(), "http://127.0.0.1:9000/ad_images/");
}

// Each text must yield exactly one problem, and for a bad value the message names the setting by
// its dotted path. Port 70000 does not fit 16 bits, 0 is refused, and "4296" fails for being a
// string.
TEST(BuildSettings, ReportsBadValuesAndKeepsTheRest) {
  struct Case {
    const char* json;
    const char* problem;
  } cases[] = {
      {"not json", ""},
      {"[1, 2]", "object"},
      {R"({"server": {"port": 70000}})", "server.port"},
      {R"({"server": {"port": 0}})", "server.port"},
      {R"({"server": {"port": "4296"}})", "server.port"},
      {R"({"accounts": {"guestPassword": 5}})", "accounts.guestPassword"},
      {R"({"friends": {"testEntries": [1]}})", "friends.testEntries"},
  };
  for (const auto& c : cases) {
    game::BuildSettings b;
    // Planted so that the case giving a number as the password shows the old value surviving.
    b.guestPassword = "kept";
    auto problems = b.LoadJson(c.json);
    ASSERT_EQ(problems.size(), 1u) << c.json;
    EXPECT_NE(problems[0].find(c.problem), std::string::npos) << problems[0];
    EXPECT_EQ(b.guestPassword, "kept");
    EXPECT_EQ(b.serverPort, 4296);
  }
}

TEST(BuildSettings, AMissingSettingsFileIsLoggedAsAnError) {
  engine::World world(gametest::QuietOptions());
  world.resources().SetFolder("");
  // The capture has to stand before Current() is called, because that call logs the missing file.
  // It still returns settings, with the server address empty.
  engine::LogCapture log(world.log());
  EXPECT_TRUE(game::BuildSettings::Current().serverAddress.empty());
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "build_settings"));
}

// Without a port the default 4296 stays. An IPv6 address needs brackets, since its own colons
// would hide where the port starts: "[::1]:6000" gives ::1 and 6000, while a bare "::1" is
// refused. Ports run from 1 to 65535.
TEST(BuildSettings, ServerOverride) {
  struct Case {
    const char* text;
    bool ok;
    const char* address;
    uint16_t port;
  } cases[] = {
      {"127.0.0.1", true, "127.0.0.1", 4296},
      {"127.0.0.1:5001", true, "127.0.0.1", 5001},
      {"localhost:7", true, "localhost", 7},
      {"[::1]:6000", true, "::1", 6000},
      {"[::1]", true, "::1", 4296},
      {"::1", false, "", 0},
      {"127.0.0.1:", false, "", 0},
      {"127.0.0.1:0", false, "", 0},
      {"127.0.0.1:65536", false, "", 0},
      {"127.0.0.1:12ab", false, "", 0},
      {":4296", false, "", 0},
      {"[::1:5000", false, "", 0},
  };
  for (const auto& c : cases) {
    game::BuildSettings b;
    b.serverAddress = "before";
    auto error = b.ApplyServerOverride(c.text);
    EXPECT_EQ(!error, c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(b.serverAddress, c.address) << c.text;
      EXPECT_EQ(b.serverPort, c.port) << c.text;
    } else {
      EXPECT_EQ(b.serverAddress, "before") << c.text;
    }
  }
}

TEST(BuildSettings, WebOverrideTakesOnlyHttpAddresses) {
  game::BuildSettings b;
  EXPECT_FALSE(b.ApplyWebOverride("http://127.0.0.1:8080"));
  // The missing trailing slash is added, so paths can be appended directly.
  EXPECT_EQ(b.webBaseUrl, "http://127.0.0.1:8080/");
  // A true result is an error here, and both refusals leave the earlier address in place.
  EXPECT_TRUE(b.ApplyWebOverride("file:///etc/passwd"));
  EXPECT_TRUE(b.ApplyWebOverride("http://"));
  EXPECT_EQ(b.webBaseUrl, "http://127.0.0.1:8080/");
}

// Unlike the server port, 0 is accepted here, though "00" is not. Refused text leaves the default
// 4298.
TEST(BuildSettings, PushPortOverride) {
  struct Case {
    const char* text;
    bool ok;
    uint16_t port;
  } cases[] = {
      {"5002", true, 5002}, {"0", true, 0},        {"", false, 4298},   {"65536", false, 4298},
      {"-1", false, 4298},  {"12ab", false, 4298}, {"00", false, 4298},
  };
  for (const auto& c : cases) {
    game::BuildSettings b;
    auto error = b.ApplyPushPortOverride(c.text);
    EXPECT_EQ(!error, c.ok) << c.text;
    EXPECT_EQ(b.pushPort, c.port) << c.text;
  }
}

}  // namespace
