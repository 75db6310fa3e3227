#include "game/rooms/rematch.hpp"

#include "engine/core/world.hpp"
#include "game/race/race_money.hpp"
#include "game/rooms/select_room.hpp"

namespace game {

namespace {
struct Statics {
  std::optional<Rematch::Request> pending;
};
}  // namespace

std::optional<Rematch::Request>& Rematch::Pending() { return engine::World::Current().Static<Statics>().pending; }

std::string Rematch::TierAfterRace(const std::string& raceRoomName, int64_t purse) {
  const int64_t fee = RaceMoney::EntryFee(raceRoomName);
  if (std::to_string(fee) == raceRoomName && purse >= fee) return raceRoomName;
  return SelectRoom::TierFor(purse);
}

}  // namespace game
