/*
 * Orders race results and works out the money: the prize for a place and the fee a room name
 * stands for. Placed picks the ordering, and both sorts share ExchangeSort, so ties fall the same
 * way wherever the same input order is given.
 */
#include "net/race_rules.hpp"

#include <charconv>
#include <cmath>
#include <limits>
#include <utility>

namespace net {
namespace {

// For i from the start, for each j after it: swap when `after(list[i], list[j])`. The exact
// procedure fixes where equal entries end up.
template <class After>
void ExchangeSort(std::vector<Rank>& list, After after) {
  // Not a stable sort: with times A 20, B 20, C 10, C swaps with A, which lands behind B. A
  // library sort could order such ties differently.
  for (std::size_t i = 0; i < list.size(); ++i)
    for (std::size_t j = i + 1; j < list.size(); ++j)
      if (after(list[i], list[j])) std::swap(list[i], list[j]);
}

}  // namespace

void RaceRules::SortByTime(std::vector<Rank>& list) {
  ExchangeSort(list, [](const Rank& a, const Rank& b) { return a.TrackTimeSpend > b.TrackTimeSpend; });
}

void RaceRules::SortByWaypoint(std::vector<Rank>& list) {
  ExchangeSort(list, [](const Rank& a, const Rank& b) { return a.WayPointCross < b.WayPointCross; });
}

std::vector<Rank> RaceRules::TimeTrialBoard(const std::vector<Rank>& list) {
  std::vector<Rank> finished, stopped;
  for (const Rank& r : list) (r.WayPointCross == Rank::FinishedWayPoint ? finished : stopped).push_back(r);
  SortByTime(finished);
  SortByWaypoint(stopped);
  finished.insert(finished.end(), stopped.begin(), stopped.end());
  return finished;
}

std::vector<Rank> RaceRules::Placed(std::vector<Rank> list, std::uint8_t mode, bool final) {
  // Until the time trial is final, its list is sorted by time like the other modes.
  if (final && mode == TimeTrial) return TimeTrialBoard(list);
  SortByTime(list);
  return list;
}

std::int64_t RaceRules::Prize(std::int64_t pot, int place) {
  static constexpr float kShares[PaidPlaces] = {0.5f, 0.25f, 0.15f, 0.1f};
  if (place < 0 || place >= PaidPlaces) return 0;
  // A float holds whole numbers exactly only up to 16,777,216, so larger pots may be rounded
  // before the share is taken. A pot of 1010 at place 1 gives 252.5, which rounds to 252.
  const float amount = static_cast<float>(pot) * kShares[place];
  return static_cast<std::int64_t>(std::nearbyint(amount));  // the default rounding: half to even
}

std::int64_t RaceRules::EntryFee(std::string_view roomName) {
  std::int64_t fee = 0;
  const char* end = roomName.data() + roomName.size();
  auto [ptr, ec] = std::from_chars(roomName.data(), end, fee);
  // The whole name must parse, so "500" gives 500 but "500 " gives LowestFee. The upper limit
  // keeps fee * PotFees within an int64.
  if (roomName.empty() || ec != std::errc() || ptr != end || fee <= 0 ||
      fee > std::numeric_limits<std::int64_t>::max() / PotFees)
    return LowestFee;
  return fee;
}

}  // namespace net
