// The real gallopra program, headless, against an in-process server: the bot signs in as a new
// player and reaches the main menu; without it the run waits on the choice panel and gives up.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "tests/support/temp_dir.hpp"
#include "tests/support/test_server.hpp"

namespace {

namespace fs = std::filesystem;

class SignIn : public ::testing::Test {
 protected:
  void SetUp() override { server_.Start(); }
  testing_support::DataDir data_{"bot-server"};
  // With its web services, and so the social directory, on a free loopback port.
  testing_support::TestServer server_{data_.Path(), [](server::ServerSettings& s) {
                                        s.httpPort = 0;
                                        s.workers = 1;
                                      }};
  test_support::TempDir profile_{"bot-profile"};
  test_support::TempDir files_{"bot-files"};
};

TEST_F(SignIn, TheBotPlaysTheSignInAsANewPlayerAndExitsOnTheScene) {
  const fs::path key = files_ / "PublicKey.xml";
  std::ofstream(key) << testing_support::TestKeyXml();
  const std::string common = std::string(GALLOPRA_CLIENT_BINARY) +
                             " --headless --server 127.0.0.1:" + std::to_string(server_.Port()) + " --web " +
                             server_.WebUrl() + " --public-key " + key.string() + " --config-dir " +
                             profile_.Path().string() + " --log " + (files_ / "client.log").string();
  EXPECT_EQ(std::system((common + " --bot --exit-on-scene MainMenu_horse --timeout 30 2>/dev/null").c_str()), 0);
  // Without the bot a new player waits on the choice panel: the run gives up.
  fs::remove_all(profile_.Path());
  int status = std::system((common + " --exit-on-scene MainMenu_horse --timeout 6 2>/dev/null").c_str());
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) != 0);
}

}  // namespace
