#include "bench/server_load/load_phase.hpp"

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <optional>
#include <sstream>

#include "bench/server_load/server_process.hpp"

namespace bench {
namespace {

// The relay's round trip may be this many times the plain relay's.
constexpr double kGoalRatio = 4.0;

// A child process whose standard output is read through a pipe.
class Child {
 public:
  Child(const std::vector<std::string>& args) {
    int fds[2];
    if (::pipe(fds) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::dup2(fds[1], 1);
      ::close(fds[0]);
      ::close(fds[1]);
      std::vector<char*> argv;
      for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
      argv.push_back(nullptr);
      ::execv(argv[0], argv.data());
      ::_exit(127);
    }
    ::close(fds[1]);
    out_ = ::fdopen(fds[0], "r");
  }
  ~Child() {
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      Wait();
    }
    if (out_) std::fclose(out_);
  }
  // The next line of its output, empty at its end.
  std::string Line() {
    char buffer[1024];
    if (!out_ || !std::fgets(buffer, sizeof buffer, out_)) return {};
    return buffer;
  }
  void Wait() {
    int status = 0;
    if (pid_ > 0) ::waitpid(pid_, &status, 0);
    pid_ = -1;
  }

 private:
  pid_t pid_ = -1;
  std::FILE* out_ = nullptr;
};

// The driver's "result key=value ..." line.
using Result = std::map<std::string, double>;

std::optional<Result> RunDriver(std::vector<std::string> args) {
  args.insert(args.begin(), GALLOPRA_LOAD_DRIVER);
  Child driver(args);
  for (std::string line = driver.Line(); !line.empty(); line = driver.Line()) {
    if (line.rfind("result ", 0) != 0) continue;
    Result result;
    std::istringstream in(line.substr(7));
    for (std::string pair; in >> pair;) {
      const auto eq = pair.find('=');
      if (eq != std::string::npos) result[pair.substr(0, eq)] = std::stod(pair.substr(eq + 1));
    }
    driver.Wait();
    return result;
  }
  return std::nullopt;
}

struct Step {
  int riders = 0;
  Result relay, raw;
  double Ratio() const { return raw.at("p99") > 0 ? relay.at("p99") / raw.at("p99") : 0; }
  // Negative when the server's allocations could not be counted.
  double AllocationsPerMessage() const {
    return relay.at("sent") > 0 && relay.at("allocations") >= 0 ? relay.at("allocations") / relay.at("sent") : -1;
  }
  bool AllReady() const { return relay.at("ready") >= riders && raw.at("ready") >= riders; }
};

}  // namespace

std::vector<int> ParseSteps(const std::string& text) {
  std::vector<int> steps;
  std::istringstream in(text);
  for (std::string item; std::getline(in, item, ',');) {
    if (!item.empty()) steps.push_back(std::stoi(item));
  }
  return steps;
}

void LoadPhase(const std::string& serverBinary, const std::vector<std::string>& extra, const std::vector<int>& steps,
               double idleKiB) {
  // Each rider is a descriptor in the driver; the servers take as many as their own limit allows.
  rlimit limit{};
  ::getrlimit(RLIMIT_NOFILE, &limit);
  const long descriptors = limit.rlim_max == RLIM_INFINITY ? 1L << 20 : static_cast<long>(limit.rlim_max);
  const int most = static_cast<int>(descriptors - 256);
  std::printf("riders racing, one server network thread (descriptor limit %ld: at most %d riders)\n", descriptors,
              most);
  std::vector<Step> done;
  for (int wanted : steps) {
    Step step;
    step.riders = std::min(wanted, most);
    const std::string riders = std::to_string(step.riders);
    {
      Child relay({GALLOPRA_RAW_RELAY});
      const std::string port = relay.Line();
      if (port.rfind("port ", 0) != 0) {
        std::printf("  the plain relay did not start\n");
        return;
      }
      auto raw = RunDriver({"--mode", "raw", "--port", port.substr(5, port.size() - 6), "--riders", riders});
      if (!raw) return;
      step.raw = *raw;
    }
    {
      std::vector<std::string> args = extra;
      args.insert(args.end(), {"--max-connections", std::to_string(step.riders + 64)});
      ServerProcess server(serverBinary, args,
                           {std::string("LD_PRELOAD=") + GALLOPRA_ALLOCATION_PRELOAD,
                            "GALLOPRA_ALLOCATION_COUNT_FILE=" + std::string(GALLOPRA_ALLOCATION_FILE_DIR) + "/" +
                                std::to_string(::getpid()) + ".allocations"});
      if (!server.Port()) return;
      auto relay =
          RunDriver({"--mode", "game", "--port", std::to_string(server.Port()), "--riders", riders, "--key",
                     (server.Folder() / "PublicKey.xml").string(), "--allocation-file",
                     std::string(GALLOPRA_ALLOCATION_FILE_DIR) + "/" + std::to_string(::getpid()) + ".allocations"});
      ::unlink((std::string(GALLOPRA_ALLOCATION_FILE_DIR) + "/" + std::to_string(::getpid()) + ".allocations").c_str());
      if (!relay) return;
      step.relay = *relay;
      step.relay["rss"] = static_cast<double>(server.RssKiB());
    }
    std::printf(
        "  %5d riders (%g and %g ready): relay p50 %g us, p99 %g us, max %g us; plain relay p50 %g us, p99 %g us, "
        "max %g us; p99 %.2fx; %g allocations over %g relayed messages (%.3f each); server RSS %g KiB\n",
        step.riders, step.relay.at("ready"), step.raw.at("ready"), step.relay.at("p50"), step.relay.at("p99"),
        step.relay.at("max"), step.raw.at("p50"), step.raw.at("p99"), step.raw.at("max"), step.Ratio(),
        step.relay.at("allocations"), step.relay.at("sent"), step.AllocationsPerMessage(), step.relay.at("rss"));
    std::fflush(stdout);
    done.push_back(step);
    if (!step.AllReady()) {
      std::printf("  not every rider got racing: this machine holds no more\n");
      break;
    }
    if (step.Ratio() > kGoalRatio) break;
    if (step.riders == most) break;
  }
  if (done.empty()) return;
  // The summary is the largest step within the goal, else the first.
  const Step* best = &done.front();
  for (const Step& s : done) {
    if (s.AllReady() && s.Ratio() <= kGoalRatio) best = &s;
  }
  std::printf("server_load: %d riders, relay p99 %g us vs raw %g us (%.2fx), ", best->riders, best->relay.at("p99"),
              best->raw.at("p99"), best->Ratio());
  if (best->AllocationsPerMessage() >= 0) {
    std::printf("%.3f allocations per relayed message, ", best->AllocationsPerMessage());
  } else {
    std::printf("allocations not counted (the counter did not load into the server), ");
  }
  if (idleKiB >= 0) std::printf("%.2f KB per idle connection\n", idleKiB);
  else std::printf("KB per idle connection not measured (run with --phase load or all)\n");
}

}  // namespace bench
