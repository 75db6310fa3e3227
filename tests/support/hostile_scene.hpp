#pragma once
// A server under hostile load: good players who sign in as guests, meet in rooms of five and race
// to the results, beside attackers on raw sockets that send garbage, lengths far over the limit,
// half frames that stall, floods of frames, tags no plug-in takes and sign-in floods. Shared by
// the hostile-load test, which checks that every good player finishes, and the benchmark, which
// prints the good players' relay times with and without the attackers.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace testing_support {

struct HostileSceneOptions {
  int goodClients = 20;    // rooms of five: a multiple of five
  int attackers = 100;     // 0 for the baseline
  int movesPerRider = 40;  // needle stops each rider sends, one at a time
  // Attackers connect from 127.0.0.2 to 127.0.0.(1 + attackerAddresses), in turn, so that the
  // server's limit on connections per address that have not signed in is not what stops them.
  int attackerAddresses = 10;
};

struct HostileSceneResult {
  // Why each good player that did not finish failed ("player 3: ..."); empty when all finished.
  std::vector<std::string> errors;
  // Each good player's needle stop, from its send to the arrival of the server's relayed copy, in
  // microseconds.
  std::vector<double> relayMicros;
  // Attacker connections by kind (garbage, oversized, half frame, flood, unknown tags, sign-in
  // flood): opened, and closed by the server rather than by the attacker.
  struct Kind {
    std::string name;
    std::size_t opened = 0;
    std::size_t closedByServer = 0;
  };
  std::vector<Kind> attacks;
};

// Plays the scene against the game server on 127.0.0.1:`port`, whose clients encrypt with the
// shared test key. Returns once every good player has finished or failed and the attackers have
// stopped.
HostileSceneResult RunHostileScene(std::uint16_t port, const HostileSceneOptions& options);

// The p-th percentile (0-100) of `values`, 0 when there are none.
double Percentile(std::vector<double> values, double p);

}  // namespace testing_support
