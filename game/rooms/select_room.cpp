#include "game/rooms/select_room.hpp"

#include "game/core/game_manager.hpp"

namespace game {

std::string SelectRoom::TierFor(int64_t cash) {
  // Upper bounds (inclusive) of each tier; above the last one the top tier applies.
  struct Tier {
    int64_t upTo;
    const char* name;
  };
  static constexpr Tier kTiers[] = {
      {499, "200"},        {1000, "500"},         {10000, "1000"},         {100000, "10000"},
      {1000000, "100000"}, {10000000, "1000000"}, {100000000, "10000000"},
  };
  for (const Tier& t : kTiers)
    if (cash <= t.upTo) return t.name;
  return "100000000";
}

void SelectRoom::SelectRoomName() {
  GameManager& gm = GameManager::Instance();
  gm.RoomName = TierFor(gm.Mycash);
}

}  // namespace game
