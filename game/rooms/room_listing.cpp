/*
 * Fills one row of the room list and turns a click on it into a join request. Awake looks up the
 * button and the texts and Initialize writes to them, so a row has to wake before it is
 * initialized. Update then switches the button every frame by whether a current room exists.
 */
#include "game/rooms/room_listing.hpp"

#include <charconv>
#include <cstdint>

#include "engine/core/game_object.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/text.hpp"
#include "game/core/preferences.hpp"
#include "game/rooms/room_manager.hpp"
#include "game/rooms/select_room.hpp"

namespace game {

namespace {

engine::Text* ChildText(const engine::Component& c, const char* name) {
  engine::Transform* t = c.transform().Find(name);
  return t ? t->gameObject().GetComponent<engine::Text>() : nullptr;
}

}  // namespace

void RoomListing::Awake() {
  _button = GetComponent<engine::Button>();
  if (auto* t = ChildText(*this, "RoomNameText")) RoomNameText = t;
  if (auto* t = ChildText(*this, "FeeText")) FeeText = t;
  if (auto* t = ChildText(*this, "PlayerCountText")) PlayerCountText = t;
}

void RoomListing::Initialize(const game::Room& room) {
  Room = room;
  if (_button) {
    // The id is copied because the listener outlives this call and its room reference; the
    // selected item is read at the click.
    const uint16_t id = room.Id;
    _button->onClick.AddListener(this, [id] { RoomManager::JoinRoom(id, Preferences::Instance().ItemSelected()); });
  }
  if (RoomNameText) RoomNameText->text = room.Name;
  if (FeeText) FeeText->text = "Fee " + Fee(room);
  if (PlayerCountText)
    PlayerCountText->text = std::to_string(room.CurrentPlayers) + "/" + std::to_string(room.MaxPlayers);
}

std::string RoomListing::Fee(const game::Room& room) {
  const std::string& name = room.Name;
  int64_t value = 0;
  auto [end, ec] = std::from_chars(name.data(), name.data() + name.size(), value);
  // Parsing stops at the first character that is no digit, so "500 fun" ends early and gets the
  // lowest tier, "200", while "500" is consumed whole and returned.
  const bool digitsOnly = !name.empty() && name[0] != '-' && end == name.data() + name.size();
  if (ec == std::errc() && digitsOnly && value > 0) return std::to_string(value);
  return SelectRoom::TierFor(INT64_MIN);
}

void RoomListing::Update() {
  if (_button) _button->interactable = !RoomManager::CurrentRoom().has_value();
}

void RoomListing::OnDestroy() {
  if (_button) _button->onClick.UnsubscribeAll();
}

}  // namespace game
