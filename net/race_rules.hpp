#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "net/rank_record.hpp"

namespace net {

// How a race is placed and paid, known alike to the client that shows and pays the result and to
// the server that vouches for the purse: the sorts of the result lists (an in-place exchange sort
// whose order of ties the board depends on), the shares of the pot and the entry fee a room's name
// stands for.
struct RaceRules {
  static constexpr std::uint8_t TimeTrial = 1;  // the race mode whose final board sorts finishers first
  static constexpr int PaidPlaces = 4;
  static constexpr std::int64_t LowestFee = 200;
  static constexpr std::int64_t PotFees = 5;  // the pot is five fees whatever the number of riders

  // What the race scene lets a horse do, for telling a plausible result from a forged one.
  static constexpr float RaceDistance = 1150;    // units every lane runs from its start to the line
  static constexpr float FastestBaseSpeed = 12;  // units a second: a computer rider's horse (the shop's best 11.6)
  static constexpr float GaugeBoost = 2;         // a green gauge hit adds this to the speed
  static constexpr float GaugeCycle = 6;         // seconds from a gauge hit until the gauge frees again
  static constexpr float HurdlePenalty = 4;      // seconds a knocked hurdle locks the gauge; its end frees it
  // The fastest race any horse could run: the whole distance at the best speed with a boost all
  // the way.
  static constexpr float FastestRaceSeconds = RaceDistance / (FastestBaseSpeed + GaugeBoost);

  // Ascending race time; [A 20 s, B 20 s, C 10 s] becomes [C, B, A].
  static void SortByTime(std::vector<Rank>& list);
  // Descending waypoint reached, by the same procedure.
  static void SortByWaypoint(std::vector<Rank>& list);
  // The time trial's final board: finishers by time, then those stopped by the clock by how far
  // they got. The list given is left as it is.
  static std::vector<Rank> TimeTrialBoard(const std::vector<Rank>& list);
  // The order a result list is shown and paid in: the time trial's final list as its board, every
  // other list by time.
  static std::vector<Rank> Placed(std::vector<Rank> list, std::uint8_t mode, bool final);
  // Whether a rider at a paid place earns its share: in the time trial only over the line.
  static bool EarnsPrize(const Rank& rank, std::uint8_t mode) {
    return mode != TimeTrial || rank.WayPointCross == Rank::FinishedWayPoint;
  }

  // The share of the pot for a 0-based place: 50, 25, 15 and 10 per cent for the first four,
  // nothing for the rest. Computed in single precision and rounded half to even.
  static std::int64_t Prize(std::int64_t pot, int place);
  // The entry fee of a room, which is named after it; a name that is not a positive decimal number
  // that five fees fit in (a custom room) is priced as the lowest tier.
  static std::int64_t EntryFee(std::string_view roomName);
};

}  // namespace net
