#include "game/rooms/room_layout_group.hpp"

#include <charconv>

#include "engine/core/object_api.hpp"
#include "engine/platform/log.hpp"
#include "game/core/game_manager.hpp"
#include "game/core/preferences.hpp"
#include "game/rooms/room_listing.hpp"
#include "game/rooms/room_manager.hpp"

namespace game {

namespace {

// The whole text as a signed decimal int64; nothing for anything else (signs other than a leading
// '-', spaces, other characters, values out of range).
std::optional<int64_t> ParseFee(const std::string& text) {
  int64_t value = 0;
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, value);
  if (ec != std::errc() || ptr != end || text.empty()) return std::nullopt;
  return value;
}

}  // namespace

const Room* RoomLayoutGroup::ExactMatch(const std::vector<Room>& roomList, const std::string& roomName, uint8_t mode) {
  for (const Room& room : roomList)
    if (room.Name == roomName && room.Mode == mode) return &room;
  return nullptr;
}

const Room* RoomLayoutGroup::LowCashMatch(const std::vector<Room>& roomList, uint8_t mode, int64_t cash) {
  for (const Room& room : roomList) {
    if (room.Mode != mode) continue;
    auto fee = ParseFee(room.Name);
    if (fee && *fee < cash) return &room;
  }
  return nullptr;
}

void RoomLayoutGroup::Awake() {
  openRooms_ =
      RoomManager::onReceivedOpenRooms().Subscribe([this](const std::vector<Room>& rooms) { OnReceivedOpenRooms(rooms); });
}

void RoomLayoutGroup::OnReceivedOpenRooms(const std::vector<Room>& roomList) {
  if (roomList.empty()) {
    CreateRoomNow();
    return;
  }
  JoinRoom(roomList);
}

void RoomLayoutGroup::JoinRoom(const std::vector<Room>& roomList) {
  const GameManager& gm = GameManager::Instance();
  if (const Room* room = ExactMatch(roomList, gm.RoomName, gm.RoomMode)) {
    engine::LogInfo(std::to_string(room->Id) + " Room nqame");
    RoomManager::JoinRoom(room->Id, Preferences::Instance().ItemSelected());
    return;
  }
  JoinRoomLowCash(roomList);
}

void RoomLayoutGroup::JoinRoomLowCash(const std::vector<Room>& roomList) {
  const GameManager& gm = GameManager::Instance();
  if (const Room* room = LowCashMatch(roomList, gm.RoomMode, gm.Mycash)) {
    engine::LogInfo(std::to_string(room->Id) + " Room cash");
    RoomManager::JoinRoom(room->Id, Preferences::Instance().ItemSelected());
    return;
  }
  CreateRoomNow();
}

void RoomLayoutGroup::CreateRoomNow() {
  engine::LogInfo("createe");
  const GameManager& gm = GameManager::Instance();
  RoomManager::CreateRoom(gm.RoomName, true, Preferences::Instance().ItemSelected(), gm.RoomMode);
}

void RoomLayoutGroup::DeleteOldRooms() {
  for (auto& row : _roomListings)
    if (row) engine::Destroy(&row->gameObject());
  _roomListings = {};
}

}  // namespace game
