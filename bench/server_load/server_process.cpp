/*
 * Runs a server binary as a child process for load measurements. The constructor prepares the data
 * folder, forks, and polls the child's log until the port appears, then reads the public key file.
 * The destructor stops the child, and the memory methods sample its entry under /proc in between.
 */
#include "bench/server_load/server_process.hpp"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

namespace bench {
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

std::string ReadFile(const fs::path& p) {
  std::ifstream in(p);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

ServerProcess::ServerProcess(const std::string& binary, const std::vector<std::string>& extra,
                             const std::vector<std::string>& environment) {
  fs::copy_file(fs::path(GALLOPRA_SOURCE_DIR) / "tests/data/test_rsa4096_key.pem", dir_ / "server_key.pem");
  ::chmod((dir_ / "server_key.pem").c_str(), 0600);
  std::vector<std::string> args = {binary,      "--data",      dir_.string(), "--bind",
                                   "127.0.0.1", "--port",      "0",           "--hash-iterations",
                                   "1000",      "--log-level", "info"};
  args.insert(args.end(), extra.begin(), extra.end());
  pid_ = ::fork();
  if (pid_ == 0) {
    // The child's stderr goes to a file so that the parent can quote it if no port shows up.
    const int err = ::open((dir_ / "stderr.log").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ::dup2(err, 2);
    for (const auto& e : environment) ::putenv(const_cast<char*>(e.c_str()));
    std::vector<char*> argv;
    // These pointers refer to the strings in args, so args must not change before execv.
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  // The port is in the log line that says the server listens.
  const auto deadline = Clock::now() + 30s;
  // A log that does not exist yet reads as an empty string, so the loop just tries again.
  while (Clock::now() < deadline && port_ == 0) {
    const std::string log = ReadFile(dir_ / "log" / "gallopra-server.log");
    const auto at = log.find("Game server listening on");
    if (at != std::string::npos) {
      const auto p = log.find(" port ", at);
      // Skips the six characters of " port "; stoi then stops at the first non-digit.
      port_ = static_cast<std::uint16_t>(std::stoi(log.substr(p + 6)));
    }
    std::this_thread::sleep_for(20ms);
  }
  if (port_ == 0) std::fprintf(stderr, "the server did not start: %s\n", ReadFile(dir_ / "stderr.log").c_str());
  keyXml_ = ReadFile(dir_ / "PublicKey.xml");
}

ServerProcess::~ServerProcess() {
  // After a failed fork pid_ is -1, and kill(-1) would signal every process the user may signal.
  if (pid_ > 0) {
    ::kill(pid_, SIGTERM);
    int status = 0;
    ::waitpid(pid_, &status, 0);
  }
}

std::string ServerProcess::Log() const { return ReadFile(dir_ / "log" / "gallopra-server.log"); }

long ServerProcess::RssKiB() const {
  std::ifstream in("/proc/" + std::to_string(pid_) + "/status");
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
  }
  return -1;
}

long ServerProcess::SettledRssKiB() const {
  long last = RssKiB();
  const auto deadline = Clock::now() + 5s;
  while (Clock::now() < deadline) {
    std::this_thread::sleep_for(300ms);
    const long now = RssKiB();
    // The tolerance is 1% but at least 64 KiB: 100000 allows a change of 1000, while 3000 allows
    // 64 rather than 30.
    if (std::labs(now - last) <= std::max(last / 100, 64L)) return now;
    last = now;
  }
  return last;
}

}  // namespace bench
