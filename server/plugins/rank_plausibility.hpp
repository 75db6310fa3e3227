#pragma once
#include <string>

#include "net/race_rules.hpp"
#include "net/rank_record.hpp"

namespace server {

// Whether a reported result could be true: no horse runs the race faster than the fastest horse
// at its best speed with a gauge boost all the way, and none finishes before that much race time
// has passed since the start. A margin leaves room for the clocks of client and server.
struct RankPlausibility {
  static constexpr float Margin = 0.8f;  // a result up to a fifth below the fastest race still passes
  static constexpr float FastestSeconds = net::RaceRules::FastestRaceSeconds * Margin;

  // Why `rank`, reported `sinceStart` seconds of race time after the start, cannot be true; empty
  // when it can.
  static std::string Problem(const net::Rank& rank, double sinceStart);
};

}  // namespace server
