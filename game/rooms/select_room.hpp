#pragma once

#include <cstdint>
#include <string>

#include "engine/core/component.hpp"

namespace game {

// Picks the entry-fee tier from the purse when it wakes: GameManager::RoomName becomes the name of
// the rooms this client creates and looks for.
class SelectRoom : public engine::Component {
 public:
  // The tier of a purse, as decimal text. Every tier is at most the purse, except that a purse
  // below 200 still gets "200".
  static std::string TierFor(int64_t cash);

  void SelectRoomName();
  void Awake() override { SelectRoomName(); }
};

}  // namespace game
