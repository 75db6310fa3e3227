#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace game {

// A new matchmaking asked for from the result board: the menu that the leave returns to starts
// it as soon as it is up, with the race's mode and entry-fee tier.
class Rematch {
 public:
  struct Request {
    uint8_t mode = 0;
    std::string tier;
  };
  // Belongs to the client world; empty while nothing is asked for.
  static std::optional<Request>& Pending();
  // The tier of the race just run while the purse still pays its fee, else the highest tier the
  // purse pays (a room not named after a tier has none of its own); nothing when the purse pays
  // not even the lowest fee.
  static std::optional<std::string> TierAfterRace(const std::string& raceRoomName, int64_t purse);
};

}  // namespace game
