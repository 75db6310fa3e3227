#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/event.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/ref.hpp"
#include "game/rooms/player.hpp"
#include "game/rooms/room_manager.hpp"

namespace game {

class PlayerListing;

// The roster of the current room: one row per member in arrival order, the host marked, kept in step
// with the member-joined and member-left notices. The first roster component becomes persistent and
// carries the roster from the menu into the race scene; a later copy (the menu scene loaded again)
// empties the list and removes itself.
class PlayerInfo : public engine::Component {
 public:
  engine::Ref<engine::GameObject> playerListingTemplate;  // a row with a PlayerListing, from the scene

  // A roster component already exists and is persistent.
  static bool& created();
  // The roster, read directly by the race scene, the latency probe and the friend features.
  static std::vector<engine::Ref<PlayerListing>>& _playerListings();

  static engine::Event<>& onIsJoinFrnd();                                 // a member was added
  static engine::Event<const std::shared_ptr<Player>&>& onIsLeaveFrnd();  // a member was removed
  static engine::Event<>& onPlayerJoin();            // a member was added while the race scene runs
  static engine::Event<uint32_t>& onMasterChange();  // the recorded host left: the new host's id

  void JoinedRoom(const RoomManager::PlayerList& playerList);
  void PlayerJoinedRoom(const std::shared_ptr<Player>& player);
  void PlayerLeftRoom(uint32_t leftId, uint32_t newHostId);
  void RemovePlayers();

  // Row geometry in the roster's canvas.
  static constexpr float kRowHeight = 44;

  void Awake() override;
  void OnDestroy() override;

 private:
  // Puts one row at its place in the list; LayOutRows puts them all.
  void PlaceRow(PlayerListing& row, size_t index);
  void LayOutRows();

  engine::Subscription leave_, join_, joined_, left_;
  bool persistent_ = false;  // this is the roster that lives on
};

}  // namespace game
