#include "game/rooms/room_layout_group.hpp"

#include <algorithm>
#include <charconv>

#include "engine/core/object_api.hpp"
#include "engine/platform/log.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/text.hpp"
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
  pending_.reserve(kMaxPending);  // a request sent in a frame of the menu allocates nothing
  openRooms_ = RoomManager::onReceivedOpenRooms().Subscribe(
      [this](const std::vector<Room>& rooms) { OnReceivedOpenRooms(rooms); });
  // A refused join (a room that filled up or closed) while the list is on screen: say so and show
  // the rooms open now.
  refused_ = RoomManager::onMenuLoading().Subscribe([this](int32_t val) {
    if (val != 0 || _roomListings.empty() || !gameObject().activeInHierarchy()) return;
    ListOpenRooms();
    if (message) message->text = kJoinRefused;
  });
}

void RoomLayoutGroup::Expect(Purpose p) {
  // A peer that never answers must not make the list grow: the oldest expectation goes.
  if (pending_.size() >= kMaxPending) pending_.erase(pending_.begin());
  pending_.push_back(p);
}

void RoomLayoutGroup::ExpectMatchmaking() { Expect(Purpose::Matchmaking); }

void RoomLayoutGroup::ListOpenRooms() {
  if (message) message->text.clear();
  Expect(Purpose::Listing);
  RoomManager::GetOpenRooms();
}

void RoomLayoutGroup::OnReceivedOpenRooms(const std::vector<Room>& roomList) {
  Purpose purpose = Purpose::Matchmaking;
  if (!pending_.empty()) {
    purpose = pending_.front();
    pending_.erase(pending_.begin());
  }
  if (purpose == Purpose::Listing) {
    ShowRooms(roomList);
    return;
  }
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

void RoomLayoutGroup::ShowRooms(const std::vector<Room>& roomList) {
  DeleteOldRooms();
  if (hint) {
    hint->text = kNoRooms;
    hint->gameObject().SetActive(roomList.empty());
  }
  if (!roomListingTemplate) return;
  const size_t shown = std::min(roomList.size(), static_cast<size_t>(kMaxRows));
  for (size_t i = 0; i < shown; ++i) {
    // Rows go beside the template, in the list it belongs to.
    engine::GameObject* row = engine::Instantiate(*roomListingTemplate, roomListingTemplate->transform().parent());
    row->SetName("RoomListing " + std::to_string(roomList[i].Id));
    if (auto* rect = row->GetComponent<engine::RectTransform>()) {
      // Rows stack downwards from the top of the list.
      rect->SetAnchors({0.5f, 0});
      rect->SetAnchoredPosition({0, 8 + rect->sizeDelta.y / 2 + kRowPitch * static_cast<float>(i)});
    }
    row->SetActive(true);
    auto* listing = row->GetComponent<RoomListing>();
    if (!listing) {
      engine::LogError("the room list's row template has no RoomListing");
      engine::Destroy(row);
      return;
    }
    listing->Initialize(roomList[i]);
    _roomListings.emplace_back(listing);
  }
}

void RoomLayoutGroup::DeleteOldRooms() {
  for (auto& row : _roomListings)
    if (row) engine::Destroy(&row->gameObject());
  _roomListings = {};
}

}  // namespace game
