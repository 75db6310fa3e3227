/*
 * Compares the round trip of riders on the game server with that on a plain relay, at a growing
 * number of riders. For each step it starts both servers and one driver per server, waits for both
 * drivers to report their riders, then cues rounds in turn, so one side's round has been answered
 * before the other's begins. Drivers reply over pipes with one text line per round, kept as a map
 * of figures from which medians and ratios are computed. Steps run in the given order until one
 * fails, lacks riders, exceeds the goal or reaches the descriptor limit, and the summary is drawn
 * from those that finished.
 */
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

// Rounds per step, alternating the relay and the plain relay, and the length of each.
constexpr int kRounds = 3;
// Text, not numbers, because both go to the drivers as arguments.
constexpr const char* kWarmupSeconds = "2";
constexpr const char* kRoundSeconds = "5";

// A child process whose standard output is read through a pipe (and whose input is written
// through one, when asked for).
class Child {
 public:
  explicit Child(const std::vector<std::string>& args, bool withInput = false) {
    int out[2], in[2] = {-1, -1};
    // On failure pid_ stays -1 and both streams stay null, so Line() gives an empty string and the
    // caller sees a start that failed.
    if (::pipe(out) != 0 || (withInput && ::pipe(in) != 0)) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::dup2(out[1], 1);
      if (withInput) ::dup2(in[0], 0);
      // After dup2 the originals are spare. A child that kept in[1] would hold its own input open
      // and never read its end. Without an input pipe those entries are -1.
      for (int fd : {out[0], out[1], in[0], in[1]}) {
        if (fd >= 0) ::close(fd);
      }
      std::vector<char*> argv;
      // The pointers borrow from args, which outlives them here, and execv needs the null entry at
      // the end.
      for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
      argv.push_back(nullptr);
      ::execv(argv[0], argv.data());
      ::_exit(127);
    }
    ::close(out[1]);
    out_ = ::fdopen(out[0], "r");
    if (withInput) {
      ::close(in[0]);
      in_ = ::fdopen(in[1], "w");
    }
  }
  ~Child() {
    if (in_) std::fclose(in_);
    // The guard matters because kill with -1 would signal every process this user may signal. The
    // wait then reaps the child, so none stays behind as a zombie.
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      int status = 0;
      ::waitpid(pid_, &status, 0);
    }
    if (out_) std::fclose(out_);
  }
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  // The next line of its output, empty at its end.
  std::string Line() {
    // The newline is kept, and a line over 1023 characters arrives in pieces.
    char buffer[1024];
    if (!out_ || !std::fgets(buffer, sizeof buffer, out_)) return {};
    return buffer;
  }
  void Say(const char* line) {
    if (!in_) return;
    std::fputs(line, in_);
    // A stream on a pipe is buffered, so without the flush the cue would stay here while Round()
    // waits for an answer.
    std::fflush(in_);
  }

 private:
  pid_t pid_ = -1;
  std::FILE* out_ = nullptr;
  std::FILE* in_ = nullptr;
};

// A driver's "result key=value ..." line.
using Result = std::map<std::string, double>;

// "result p50=120 p99=900" gives {p50: 120, p99: 900}. Words without an equals sign are skipped,
// and a line with another prefix, or an empty one, gives nothing.
std::optional<Result> ParseResult(const std::string& line) {
  if (line.rfind("result ", 0) != 0) return std::nullopt;
  Result result;
  std::istringstream in(line.substr(7));
  for (std::string pair; in >> pair;) {
    const auto eq = pair.find('=');
    if (eq != std::string::npos) result[pair.substr(0, eq)] = std::stod(pair.substr(eq + 1));
  }
  return result;
}

// A driver taking rounds on cue; Ready() waits until it has set up its riders.
class Driver {
 public:
  explicit Driver(std::vector<std::string> args) : child_(WithProgram(std::move(args)), true) {}
  std::optional<double> Ready() {
    const std::string line = child_.Line();
    if (line.rfind("ready ", 0) != 0) return std::nullopt;
    return std::stod(line.substr(6));
  }
  // Blocks until the driver answers. Ready() must come first, or its line would be read here as a
  // failed round.
  std::optional<Result> Round() {
    child_.Say("go\n");
    return ParseResult(child_.Line());
  }

 private:
  static std::vector<std::string> WithProgram(std::vector<std::string> args) {
    args.insert(args.begin(), GALLOPRA_LOAD_DRIVER);
    args.insert(args.end(), {"--rounds", "cue", "--warmup", kWarmupSeconds, "--seconds", kRoundSeconds});
    return args;
  }
  Child child_;
};

// One side of a step: its rounds, and the figures of the round with the median p99.
struct Side {
  double ready = 0;
  std::vector<Result> rounds;
  // Needs at least one round, and the reference lasts only while rounds is unchanged. For p99
  // values 900, 700 and 1200 the sorted middle, index 1, is the round with 900.
  const Result& Median() const {
    std::vector<const Result*> sorted;
    for (const auto& r : rounds) sorted.push_back(&r);
    std::sort(sorted.begin(), sorted.end(),
              [](const Result* a, const Result* b) { return a->at("p99") < b->at("p99"); });
    return *sorted[sorted.size() / 2];
  }
  double P99() const { return Median().at("p99"); }
  std::string AllP99() const {
    std::string out;
    for (const auto& r : rounds) out += (out.empty() ? "" : "/") + std::to_string(static_cast<long>(r.at("p99")));
    return out;
  }
  // Over every round; negative when the allocations could not be counted.
  double AllocationsPerMessage() const {
    // Totals are divided, so busy rounds weigh more: 300 allocations over 100 messages and 100
    // over 300 give 400 / 400 = 1, not the mean of the two ratios.
    double allocations = 0, sent = 0;
    for (const auto& r : rounds) {
      if (r.at("allocations") < 0) return -1;
      allocations += r.at("allocations");
      sent += r.at("sent");
    }
    return sent > 0 ? allocations / sent : -1;
  }
  double Sent() const {
    double sent = 0;
    for (const auto& r : rounds) sent += r.at("sent");
    return sent;
  }
};

struct Step {
  int riders = 0;
  Side relay, raw;
  double rss = 0;
  double Ratio() const { return raw.P99() > 0 ? relay.P99() / raw.P99() : 0; }
  bool AllReady() const { return relay.ready >= riders && raw.ready >= riders; }
};

// Both servers and both drivers up at once, the rounds alternating between them.
std::optional<Step> RunStep(int riders, const std::string& serverBinary, const std::vector<std::string>& extra) {
  Step step;
  step.riders = riders;
  const std::string count = std::to_string(riders);
  // Locals are destroyed in reverse order, so on every return the drivers stop before the servers
  // they are connected to.
  Child relay({GALLOPRA_RAW_RELAY});
  const std::string port = relay.Line();
  if (port.rfind("port ", 0) != 0) {
    std::printf("  the plain relay did not start\n");
    return std::nullopt;
  }
  // The process id keeps runs at the same time apart. The server and the game driver must get the
  // same path.
  const std::string counterFile =
      std::string(GALLOPRA_ALLOCATION_FILE_DIR) + "/" + std::to_string(::getpid()) + ".allocations";
  std::vector<std::string> args = extra;
  args.insert(args.end(), {"--max-connections", std::to_string(riders + 64)});
  ServerProcess server(
      serverBinary, args,
      {std::string("LD_PRELOAD=") + GALLOPRA_ALLOCATION_PRELOAD, "GALLOPRA_ALLOCATION_COUNT_FILE=" + counterFile});
  if (!server.Port()) return std::nullopt;
  // Cuts the five characters of "port " and the newline: "port 4567\n" has 10, so 10 - 6 = 4 are
  // kept.
  Driver raw({"--mode", "raw", "--port", port.substr(5, port.size() - 6), "--riders", count});
  Driver game({"--mode", "game", "--port", std::to_string(server.Port()), "--riders", count, "--key",
               (server.Folder() / "PublicKey.xml").string(), "--allocation-file", counterFile});
  const auto rawReady = raw.Ready();
  const auto gameReady = game.Ready();
  if (!rawReady || !gameReady) return std::nullopt;
  step.raw.ready = *rawReady;
  step.relay.ready = *gameReady;
  for (int round = 0; round < kRounds; ++round) {
    auto r = raw.Round();
    auto g = game.Round();
    if (!r || !g) return std::nullopt;
    step.raw.rounds.push_back(*r);
    step.relay.rounds.push_back(*g);
  }
  // Read while the riders are still connected, so it shows the server under this step's load.
  step.rss = static_cast<double>(server.RssKiB());
  ::unlink(counterFile.c_str());
  return step;
}

}  // namespace

// Empty items are skipped, so "1000,,5000," gives two steps.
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
  // Holds back 256 descriptors for other uses: a hard limit of 4096 leaves 3840 riders.
  const int most = static_cast<int>(descriptors - 256);
  std::printf("riders racing, one server network thread (descriptor limit %ld: at most %d riders)\n", descriptors,
              most);
  std::printf(
      "  (each step: %d rounds of %s s after %s s, alternating the relay and the plain relay with all "
      "riders of both connected; the figures are those of the round with the median p99)\n",
      kRounds, kRoundSeconds, kWarmupSeconds);
  std::vector<Step> done;
  for (int wanted : steps) {
    const auto step = RunStep(std::min(wanted, most), serverBinary, extra);
    if (!step) {
      std::printf("  the step of %d riders did not run\n", std::min(wanted, most));
      break;
    }
    const Result& relay = step->relay.Median();
    const Result& raw = step->raw.Median();
    std::printf(
        "  %5d riders (%g and %g ready): relay p50 %g us, p99 %g us, max %g us (p99 by round %s); plain relay p50 %g "
        "us, p99 %g us, max %g us (%s); p99 %.2fx; %.3f allocations per relayed message over %g; server RSS %g "
        "KiB\n",
        step->riders, step->relay.ready, step->raw.ready, relay.at("p50"), relay.at("p99"), relay.at("max"),
        step->relay.AllP99().c_str(), raw.at("p50"), raw.at("p99"), raw.at("max"), step->raw.AllP99().c_str(),
        step->Ratio(), step->relay.AllocationsPerMessage(), step->relay.Sent(), step->rss);
    std::fflush(stdout);
    // Stored before the checks below, so a step that ends the loop can still reach the summary.
    done.push_back(*step);
    if (!step->AllReady()) {
      std::printf("  not every rider got racing: this machine holds no more\n");
      break;
    }
    if (step->Ratio() > kGoalRatio) break;
    // Larger requests would be cut to the same count and only repeat this step.
    if (step->riders == most) break;
  }
  if (done.empty()) return;
  // The summary is the largest step within the goal, else the first.
  const Step* best = &done.front();
  // The last match wins, so it is the largest only if steps rise. Ratios of 1.5, 3.2 and 4.6 with
  // all riders ready pick the second.
  for (const Step& s : done) {
    if (s.AllReady() && s.Ratio() <= kGoalRatio) best = &s;
  }
  std::printf("server_load: %d riders, relay p99 %g us vs raw %g us (%.2fx), ", best->riders, best->relay.P99(),
              best->raw.P99(), best->Ratio());
  if (best->relay.AllocationsPerMessage() >= 0) {
    std::printf("%.3f allocations per relayed message, ", best->relay.AllocationsPerMessage());
  } else {
    std::printf("allocations not counted (the counter did not load into the server), ");
  }
  if (idleKiB >= 0) std::printf("%.2f KB per idle connection\n", idleKiB);
  else std::printf("KB per idle connection not measured (run with --phase load or all)\n");
}

}  // namespace bench
