#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/event.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/ref.hpp"
#include "game/rooms/room.hpp"

namespace game {

class RoomListing;

// The matchmaker: on every open-room answer it joins the first room of the player's tier and race
// mode, else the first cheaper room of that mode, else creates a room of its own tier. It also
// owns the rows of a visible room list (which matchmaking never fills).
class RoomLayoutGroup : public engine::Component {
 public:
  engine::Ref<engine::GameObject> roomListingTemplate;  // a row with a RoomListing, from the scene
  std::vector<engine::Ref<RoomListing>> _roomListings;

  // The first room named exactly `roomName` in `mode`, in list order.
  static const Room* ExactMatch(const std::vector<Room>& roomList, const std::string& roomName, uint8_t mode);
  // The first room of `mode` whose name, read as a signed 64-bit decimal number, is below `cash`.
  // A name that is not such a number never matches.
  static const Room* LowCashMatch(const std::vector<Room>& roomList, uint8_t mode, int64_t cash);

  void OnReceivedOpenRooms(const std::vector<Room>& roomList);
  void CreateRoomNow();
  void JoinRoom(const std::vector<Room>& roomList);
  void JoinRoomLowCash(const std::vector<Room>& roomList);
  void DeleteOldRooms();

  void Awake() override;
  void OnDestroy() override { openRooms_.Unsubscribe(); }

 private:
  engine::Subscription openRooms_;
};

}  // namespace game
