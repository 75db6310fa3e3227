#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/event.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/ref.hpp"
#include "game/rooms/room.hpp"

namespace engine {
class Text;
}

namespace game {

class RoomListing;

// The matchmaker: on an open-room answer it joins the first room of the player's tier and race
// mode, else the first cheaper room of that mode, else creates a room of its own tier. It also
// owns the rows of the visible room list: an answer to ListOpenRooms fills the list instead (one
// row per room, a click joins), and matchmaking never fills it.
class RoomLayoutGroup : public engine::Component {
 public:
  static constexpr int kMaxRows = 5;
  static constexpr float kRowPitch = 56;
  static constexpr const char* kNoRooms = "No open rooms yet. Find a race opens one for you.";
  static constexpr const char* kJoinRefused = "That room could not be joined.";

  engine::Ref<engine::GameObject> roomListingTemplate;  // a row with a RoomListing, from the scene
  engine::Ref<engine::Text> hint;                       // shown when the list is empty
  engine::Ref<engine::Text> message;                    // why a click on a row led nowhere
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
  // Asks for the open rooms to show them, without matchmaking.
  void ListOpenRooms();
  // Matchmaking runs on the next answer (the default for answers nobody announced).
  void ExpectMatchmaking();
  void ShowRooms(const std::vector<Room>& roomList);

  void Awake() override;
  void OnDestroy() override {
    openRooms_.Unsubscribe();
    refused_.Unsubscribe();
  }

 private:
  // What the open-room answers still to come are for, in request order (answers keep that order).
  enum class Purpose : uint8_t { Matchmaking, Listing };
  static constexpr size_t kMaxPending = 8;
  void Expect(Purpose p);
  std::vector<Purpose> pending_;
  engine::Subscription openRooms_, refused_;
};

}  // namespace game
