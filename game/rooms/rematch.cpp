/*
 * Holds the pending rematch request in the World's statics and picks the entry-fee tier that the
 * purse can pay.
 */
#include "game/rooms/rematch.hpp"

#include "engine/core/world.hpp"
#include "game/race/race_money.hpp"

namespace game {

namespace {
struct Statics {
  std::optional<Rematch::Request> pending;
};
}  // namespace

std::optional<Rematch::Request>& Rematch::Pending() { return engine::World::Current().Static<Statics>().pending; }

std::optional<std::string> Rematch::TierAfterRace(const std::string& raceRoomName, int64_t purse) {
  const int64_t fee = RaceMoney::EntryFee(raceRoomName);
  if (std::to_string(fee) == raceRoomName && purse >= fee) return raceRoomName;
  // The entry fees of the tiers, highest first.
  static constexpr int64_t kFees[] = {100000000, 10000000, 1000000, 100000, 10000, 1000, 500, RaceMoney::kLowestFee};
  // The first match is the best one only because the fees descend: a purse of 7000 fails 10000 and
  // gets "1000".
  for (int64_t tier : kFees)
    if (purse >= tier) return std::to_string(tier);
  return std::nullopt;
}

}  // namespace game
