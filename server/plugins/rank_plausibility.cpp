/*
 * Tests a reported result twice against the same lower limit, by its claimed time and by the race
 * time since the start, and returns the first objection.
 */
#include "server/plugins/rank_plausibility.hpp"

#include <cstdio>

namespace server {
namespace {

std::string Seconds(double s) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f s", s);
  return text;
}

}  // namespace

std::string RankPlausibility::Problem(const net::Rank& rank, double sinceStart) {
  // A value equal to FastestSeconds passes.
  if (rank.TrackTimeSpend < FastestSeconds)
    return "a race time of " + Seconds(rank.TrackTimeSpend) + ", faster than any horse runs the track";
  if (sinceStart < FastestSeconds)
    return "reported " + Seconds(sinceStart) + " after the start, before any horse could finish";
  return {};
}

}  // namespace server
