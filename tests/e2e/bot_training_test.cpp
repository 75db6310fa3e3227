// The real gallopra program, headless, with no server to reach: the bot takes the connection
// alert's Play offline, rides the training ride to its end and exits after its result line.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/support/temp_dir.hpp"

namespace {

namespace fs = std::filesystem;

// A loopback port nothing listens on.
int ClosedPort() {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof a;
  ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
  ::close(fd);
  return ntohs(a.sin_port);
}

TEST(BotTraining, RidesATrainingRideOfflineAndExitsAfterItsResultLine) {
  test_support::TempDir files{"bot-training"};
  const int port = ClosedPort();
  const fs::path out = files / "out.txt";
  const std::string command = std::string(GALLOPRA_CLIENT_BINARY) + " --headless --bot --training --exit-after-race" +
                              " --time-scale 10 --server 127.0.0.1:" + std::to_string(port) +
                              " --web http://127.0.0.1:" + std::to_string(port) + "/ --config-dir " +
                              (files / "profile").string() + " --log " + (files / "client.log").string() + " > " +
                              out.string() + " 2>/dev/null";
  const int status = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  std::stringstream text;
  text << std::ifstream(out).rdbuf();
  EXPECT_EQ(text.str(), "race result: rank 1 of 1, purse 0\n");
}

}  // namespace
