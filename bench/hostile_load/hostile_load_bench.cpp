// The relay time of good players' needle stops (send to the arrival of the server's relayed copy)
// in the hostile-load scene: twenty players racing in rooms of five, first alone on the server,
// then beside a hundred attacking connections. Each run has a fresh server; both figures are
// measured here.
//
//   bench_hostile_load [--moves N] [--attackers N]
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "tests/support/hostile_scene.hpp"
#include "tests/support/test_server.hpp"

namespace {

using namespace testing_support;

struct Figures {
  bool ok = false;
  std::size_t samples = 0;
  double p50 = 0, p99 = 0, max = 0;
};

Figures Run(const char* name, HostileSceneOptions options) {
  DataDir dir(std::string("bench-hostile-") + name);
  TestServer server(dir.Path(), [](server::ServerSettings& s) {
    s.frameTimeout = std::chrono::milliseconds(1000);
    s.raceChecks = false;  // the players stop the needle and finish far faster than horses run
    s.logLevel = server::Log::Level::Warning;
  });
  server.Start();
  const HostileSceneResult r = RunHostileScene(server.Port(), options);
  for (const auto& e : r.errors) std::fprintf(stderr, "%s: %s\n", name, e.c_str());
  Figures f;
  f.ok = r.errors.empty();
  f.samples = r.relayMicros.size();
  f.p50 = Percentile(r.relayMicros, 50);
  f.p99 = Percentile(r.relayMicros, 99);
  f.max = Percentile(r.relayMicros, 100);
  for (const auto& k : r.attacks) {
    if (k.opened > 0)
      std::printf("  %-18s %6zu connections, %6zu closed by the server\n", k.name.c_str(), k.opened, k.closedByServer);
  }
  return f;
}

void Print(const char* name, const Figures& f) {
  std::printf("%-22s %6zu relays  p50 %9.0f us  p99 %9.0f us  max %9.0f us%s\n", name, f.samples, f.p50, f.p99, f.max,
              f.ok ? "" : "  (some players failed)");
}

}  // namespace

int main(int argc, char** argv) {
  HostileSceneOptions options;
  options.movesPerRider = 300;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (std::strcmp(argv[i], "--moves") == 0) options.movesPerRider = std::atoi(argv[i + 1]);
    if (std::strcmp(argv[i], "--attackers") == 0) options.attackers = std::atoi(argv[i + 1]);
  }
  const int attackers = options.attackers;
  std::printf("%d players in rooms of five, %d needle stops each\n", options.goodClients, options.movesPerRider);

  options.attackers = 0;
  const Figures alone = Run("alone", options);
  options.attackers = attackers;
  std::printf("with %d attackers:\n", attackers);
  const Figures attacked = Run("attacked", options);

  Print("without attackers", alone);
  Print("with attackers", attacked);
  if (alone.p99 > 0) std::printf("p99 with attackers / without: %.2f\n", attacked.p99 / alone.p99);
  return alone.ok && attacked.ok ? 0 : 1;
}
