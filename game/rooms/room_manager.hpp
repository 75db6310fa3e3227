#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/event.hpp"
#include "game/rooms/player.hpp"
#include "game/rooms/room.hpp"

namespace net {
struct MessageReceivedEventArgs;
}

namespace game {

// The client side of the room plug-in (tags 512-767): turns the player's intentions (create, join,
// leave, list, open for racing, probe, drop a silent member) into requests and the server's answers
// into the current room, the host flag and typed events. State and events belong to the client
// world and survive scene loads; a RoomManager component in a scene keeps the message handler
// subscribed while it lives (once, however many components there are).
class RoomManager : public engine::Component {
 public:
  // A room holds at most this many riders; a member list from the server that is longer is refused.
  static constexpr size_t kMaxMembers = 5;

  // Members are shared records: the roster, GameManager::MyPlayer and the race scene hold the same
  // Player, so a change of its host flag or probe counter is seen by all of them.
  using PlayerList = std::vector<std::shared_ptr<Player>>;

  // This client hosts the current room. Set on create/join success and when a member-left notice
  // names this client as the new host; never cleared here.
  static bool& IsHost();
  // The room this client is in; none outside a room.
  static std::optional<Room>& CurrentRoom();

  static engine::Event<const PlayerList&>& onSuccessfulJoinRoom();  // create success: only me; join: all
  static engine::Event<>& onSuccessfulLeaveRoom();
  static engine::Event<const std::vector<Room>&>& onReceivedOpenRooms();
  static engine::Event<const std::shared_ptr<Player>&>& onPlayerJoined();
  static engine::Event<uint32_t, uint32_t>& onPlayerLeft();  // leftId, newHostId
  static engine::Event<uint32_t>& onPingReceive();           // the probing member's id
  static engine::Event<>& onStartPingInRoom();
  // 0: a create, join or start request failed (drop the loading overlay); 1: the room was opened
  // for racing (load the race scene).
  static engine::Event<int32_t>& onMenuLoading();

  // Requests. Those about the current room send nothing (and log why) outside a room.
  static void CreateRoom(const std::string& roomname, bool isVisible, int32_t SelType, uint8_t roomType);
  static void JoinRoom(uint16_t roomId, int32_t SelType);
  static void LeaveRoom();
  static void GetOpenRooms();
  static void StartGame();
  static void SendPing();
  static void KickPlayer(uint32_t id);
  // Reports the purse to the server (the login plug-in's UpdateCash, tag 8).
  static void UpdateMyCash(int64_t cash, const std::string& Myname);

  // Handles one received message; every tag outside 512-767 and every tag the client only sends is
  // ignored.
  static void OnDataHandler(const net::MessageReceivedEventArgs& e);

  void Awake() override;
  void OnDestroy() override;

 private:
  bool counted_ = false;
};

}  // namespace game
