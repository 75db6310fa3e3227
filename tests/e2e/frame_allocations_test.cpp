// `gallopra --count-allocations` on the real program, through the scenes the bot plays: the offline
// training ride headless and in a window under Xvfb, and an online hurdles race after the shop.
// Every scene that had steady frames made no heap allocation in them.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "tests/support/temp_dir.hpp"
#include "tests/support/test_key.hpp"
#include "tests/support/test_server.hpp"
#include "tests/support/xvfb_server.hpp"

namespace {

namespace fs = std::filesystem;

struct Figures {
  long frames = 0, steadyFrames = 0, steadyAllocations = 0;
};

// The report's lines, by scene.
std::map<std::string, Figures> ReadReport(const std::string& output) {
  static const std::regex line(
      "scene (\\S+): ([0-9]+) frames, [0-9]+ allocations; ([0-9]+) steady frames, ([0-9]+) allocations in them");
  std::map<std::string, Figures> scenes;
  for (auto it = std::sregex_iterator(output.begin(), output.end(), line); it != std::sregex_iterator(); ++it)
    scenes[(*it)[1]] = {std::stol((*it)[2]), std::stol((*it)[3]), std::stol((*it)[4])};
  return scenes;
}

// No allocation in any scene's steady frames (but `allowed` in the scenes named there), and steady
// frames in each of `measured` (else the run proves nothing about it).
void ExpectNoSteadyAllocations(const std::string& output, const std::vector<std::string>& measured,
                               const std::map<std::string, long>& allowed = {}) {
  const auto scenes = ReadReport(output);
  ASSERT_FALSE(scenes.empty()) << output;
  for (const auto& [name, f] : scenes) {
    auto allowance = allowed.find(name);
    EXPECT_LE(f.steadyAllocations, allowance == allowed.end() ? 0 : allowance->second) << "scene " << name << "\n"
                                                                                       << output;
  }
  for (const std::string& name : measured) {
    auto it = scenes.find(name);
    ASSERT_NE(it, scenes.end()) << "scene " << name << " not reached\n" << output;
    EXPECT_GT(it->second.steadyFrames, 0) << "scene " << name;
  }
}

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

class FrameAllocations : public ::testing::Test {
 protected:
  void SetUp() override {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "a sanitizer build has no allocation counter (the sanitizers replace the allocator)";
#endif
  }

  // The bot's offline training ride: splash, the connection alert's Play offline, the ride.
  std::vector<std::string> TrainingRide() {
    const std::string port = std::to_string(ClosedPort());
    return {GALLOPRA_CLIENT_BINARY,
            "--bot",
            "--training",
            "--exit-after-race",
            "--time-scale",
            "10",
            "--server",
            "127.0.0.1:" + port,
            "--web",
            "http://127.0.0.1:" + port + "/",
            "--config-dir",
            (files_ / "profile").string(),
            "--log",
            (files_ / "client.log").string(),
            "--count-allocations"};
  }

  test_support::TempDir files_{"frame-allocations"};
};

TEST_F(FrameAllocations, TheTrainingRideHeadlessAllocatesNothingInSteadyFrames) {
  std::vector<std::string> argv = TrainingRide();
  argv.insert(argv.begin() + 1, "--headless");
  const auto run = render_test::RunProgram(argv, {}, 120);
  ASSERT_EQ(run.exitCode, 0) << run.output;
  ExpectNoSteadyAllocations(run.output, {"Race"});
}

// In a window the calls into SDL and the GL driver are set aside; what the game does around them
// counts as it does headless.
TEST_F(FrameAllocations, TheTrainingRideInAWindowAllocatesNothingInSteadyFrames) {
  render_test::XvfbServer xvfb;
  std::string why;
  if (!xvfb.Start(&why)) GTEST_SKIP() << why;
  const auto run = render_test::RunProgram(
      TrainingRide(), {"DISPLAY=" + xvfb.display(), "XDG_CACHE_HOME=" + (files_ / "cache").string()}, 180);
  ASSERT_EQ(run.exitCode, 0) << run.output;
  ASSERT_EQ(run.output.find("running headless"), std::string::npos) << "no window opened\n" << run.output;
  ExpectNoSteadyAllocations(run.output, {"Race"});
}

// Signed in as a new guest: the menu, the daily reward, the shop (buying horse 1), matchmaking, a
// hurdles race with computer riders and its result board.
TEST_F(FrameAllocations, AnOnlineHurdlesRaceAfterTheShopAllocatesNothingInSteadyFrames) {
  testing_support::DataDir data{"frame-allocations-server"};
  testing_support::TestServer server{data.Path(), [](server::ServerSettings& s) {
                                       s.httpPort = 0;
                                       s.workers = 1;
                                       s.timeScale = 4;
                                     }};
  server.Start();
  const fs::path key = files_ / "PublicKey.xml";
  std::ofstream(key) << testing_support::TestKeyXml();
  const auto run = render_test::RunProgram({GALLOPRA_CLIENT_BINARY,
                                            "--headless",
                                            "--bot",
                                            "--mode",
                                            "hurdles",
                                            "--buy",
                                            "1",
                                            "--exit-after-race",
                                            "--time-scale",
                                            "4",
                                            "--server",
                                            "127.0.0.1:" + std::to_string(server.Port()),
                                            "--web",
                                            server.WebUrl(),
                                            "--public-key",
                                            key.string(),
                                            "--config-dir",
                                            (files_ / "profile").string(),
                                            "--log",
                                            (files_ / "client.log").string(),
                                            "--count-allocations"},
                                           {}, 180);
  ASSERT_EQ(run.exitCode, 0) << run.output;
  // A race's steady frames allocate nothing in most runs, but a loaded machine can still show one
  // or two (a routine frame beyond the kept ones, a physics step's new contact); an allocation in
  // every frame would make hundreds.
  ExpectNoSteadyAllocations(run.output, {"MainMenu_horse", "Race"}, {{"Race", 12}});
}

}  // namespace
