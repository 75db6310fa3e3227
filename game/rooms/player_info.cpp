/*
 * Keeps the list of member rows in step with RoomManager's join and leave events and tells other
 * code about each change. The list and the events live in the World's statics, so they outlast a
 * scene and are shared by all roster components, while only the first component subscribes and
 * creates rows. Joining adds a row at the end; leaving removes one, closes the gap and relabels
 * the host. Leaving the room oneself clears the list but keeps the roster and its subscriptions.
 */
#include "game/rooms/player_info.hpp"

#include <algorithm>

#include "engine/core/object_api.hpp"
#include "engine/core/world.hpp"
#include "engine/platform/log.hpp"
#include "engine/ui/rect_transform.hpp"
#include "game/core/game_manager.hpp"
#include "game/rooms/player_listing.hpp"

namespace game {

namespace {

struct Statics {
  bool created = false;
  std::vector<engine::Ref<PlayerListing>> _playerListings;
  engine::Event<> onIsJoinFrnd;
  engine::Event<const std::shared_ptr<Player>&> onIsLeaveFrnd;
  engine::Event<> onPlayerJoin;
  engine::Event<uint32_t> onMasterChange;
};

Statics& State() { return engine::World::Current().Static<Statics>(); }

// Gives null when no listed row has this id; a row it does return has a non-null Player, which
// PlayerLeftRoom relies on.
PlayerListing* RowOf(uint32_t id) {
  for (auto& row : State()._playerListings)
    if (row && row->Player && row->Player->Id == id) return row.get();
  return nullptr;
}

}  // namespace

bool& PlayerInfo::created() { return State().created; }
std::vector<engine::Ref<PlayerListing>>& PlayerInfo::_playerListings() { return State()._playerListings; }
engine::Event<>& PlayerInfo::onIsJoinFrnd() { return State().onIsJoinFrnd; }
engine::Event<const std::shared_ptr<Player>&>& PlayerInfo::onIsLeaveFrnd() { return State().onIsLeaveFrnd; }
engine::Event<>& PlayerInfo::onPlayerJoin() { return State().onPlayerJoin; }
engine::Event<uint32_t>& PlayerInfo::onMasterChange() { return State().onMasterChange; }

void PlayerInfo::Awake() {
  Statics& s = State();
  // Rows still listed here belong to a room this client is no longer shown in: they go with the list
  // instead of staying on the persistent roster as stale labels.
  for (auto& row : s._playerListings)
    if (row) engine::Destroy(&row->gameObject());
  s._playerListings.clear();
  if (s.created) {
    // The roster of an earlier scene lives on; this copy takes no part (its destruction is only
    // done at the end of the frame, and until then it must not add rows of its own).
    engine::Destroy(&gameObject());
    return;
  }
  engine::DontDestroyOnLoad(&gameObject());
  s.created = true;
  // Set only on the roster that stays, so the destruction of a rejected copy does not clear the
  // created flag.
  persistent_ = true;
  leave_ = RoomManager::onSuccessfulLeaveRoom().Subscribe([this] { RemovePlayers(); });
  join_ = RoomManager::onSuccessfulJoinRoom().Subscribe(
      [this](const RoomManager::PlayerList& players) { JoinedRoom(players); });
  joined_ = RoomManager::onPlayerJoined().Subscribe(
      [this](const std::shared_ptr<Player>& player) { PlayerJoinedRoom(player); });
  left_ = RoomManager::onPlayerLeft().Subscribe(
      [this](uint32_t leftId, uint32_t newHostId) { PlayerLeftRoom(leftId, newHostId); });
}

void PlayerInfo::OnDestroy() {
  leave_.Unsubscribe();
  join_.Unsubscribe();
  joined_.Unsubscribe();
  left_.Unsubscribe();
  // A roster removed by whatever means lets the next scene's roster take over.
  if (persistent_) State().created = false;
}

// Adds to the rows already listed without clearing them; emptying the list is left to
// RemovePlayers and Awake. The join events are raised for each member added, not once for the
// whole list.
void PlayerInfo::JoinedRoom(const RoomManager::PlayerList& playerList) {
  for (const auto& player : playerList) PlayerJoinedRoom(player);
}

void PlayerInfo::PlayerJoinedRoom(const std::shared_ptr<Player>& player) {
  if (!player) return;
  if (State()._playerListings.size() >= RoomManager::kMaxMembers) {
    engine::LogWarning("the roster already lists " + std::to_string(RoomManager::kMaxMembers) +
                       " members, as many as a room holds; member " + std::to_string(player->Id) + " is not added");
    return;
  }
  if (!playerListingTemplate) {
    engine::LogError("PlayerInfo on " + name() + " has no row template; " + player->Name + " is not listed");
    return;
  }
  engine::GameObject* row = engine::Instantiate(*playerListingTemplate, &transform());
  row->SetName("PlayerListing " + std::to_string(player->Id));
  row->SetActive(true);
  auto* listing = row->GetComponent<PlayerListing>();
  if (!listing) {
    engine::LogError("the roster's row template has no PlayerListing");
    engine::Destroy(row);
    return;
  }
  listing->Initialize(player);
  Statics& s = State();
  // The row is listed and placed before the events below, so their subscribers already find the
  // new member in the roster.
  s._playerListings.emplace_back(listing);
  PlaceRow(*listing, s._playerListings.size() - 1);
  GameManager& gm = GameManager::Instance();
  if (player->IsHost) gm.MasterId = player->Id;
  if (gm.InRoom) s.onPlayerJoin.Raise();
  s.onIsJoinFrnd.Raise();
}

void PlayerInfo::PlayerLeftRoom(uint32_t leftId, uint32_t newHostId) {
  Statics& s = State();
  auto& rows = s._playerListings;
  auto it = std::find_if(rows.begin(), rows.end(), [leftId](const engine::Ref<PlayerListing>& r) {
    return r && r->Player && r->Player->Id == leftId;
  });
  if (it != rows.end()) {
    // A copy of the reference, because a subscriber could change the list and invalidate the
    // iterator. For the same reason the row is tested again after the event and erased by value.
    engine::Ref<PlayerListing> row = *it;
    // Raised while the row still exists, so subscribers can read the member who is leaving.
    s.onIsLeaveFrnd.Raise(row->Player);
    if (row) engine::Destroy(&row->gameObject());
    std::erase_if(rows, [&row](const engine::Ref<PlayerListing>& r) { return r == row; });
    LayOutRows();
  }
  if (leftId == GameManager::Instance().MasterId) s.onMasterChange.Raise(newHostId);
  // Runs on every departure, not only the host's; if the host has not changed, the same label is
  // written again. Initialize is what makes the row show " (Host)".
  if (PlayerListing* host = RowOf(newHostId)) {
    host->Player->IsHost = true;
    host->Initialize(host->Player);
  }
}

// Raises no onIsLeaveFrnd, unlike a single departure.
void PlayerInfo::RemovePlayers() {
  auto& rows = State()._playerListings;
  for (auto& row : rows)
    if (row) engine::Destroy(&row->gameObject());
  rows.clear();
}

// Offsets are counted from the template's own position: with a template at y = 10, indexes 0, 1
// and 2 land at 10, 54 and 98.
void PlayerInfo::PlaceRow(PlayerListing& row, size_t index) {
  engine::Vector2 base;
  if (playerListingTemplate)
    if (auto* rect = playerListingTemplate->GetComponent<engine::RectTransform>()) base = rect->anchoredPosition();
  if (auto* rect = row.GetComponent<engine::RectTransform>())
    rect->SetAnchoredPosition({base.x, base.y + kRowHeight * static_cast<float>(index)});
}

// Only live rows use up an index, so no gap remains: when the second of three rows goes, the third
// moves from index 2 to 1.
void PlayerInfo::LayOutRows() {
  size_t index = 0;
  for (auto& row : State()._playerListings)
    if (row) PlaceRow(*row, index++);
}

}  // namespace game
