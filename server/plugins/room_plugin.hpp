#pragma once
#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "net/failure_codes.hpp"
#include "net/tags.hpp"
#include "server/plugins/plugin.hpp"
#include "server/server_context.hpp"

namespace net {
class MessageWriter;
}

namespace server {

using net::RoomFailedCodes;

// The room plug-in (tags 512-767): rooms of five riders, each rider on its own start slot, the
// creator as host and a new host when the host goes, the list of rooms that can still be joined,
// and the relays of latency probes. A rider is identified by its connection; only signed-in
// connections take part, and a rider leaves its room when it signs out or its connection ends.
// Requests about a room are only honoured for a member of that room.
class RoomPlugin : public Plugin {
 public:
  static constexpr std::uint8_t Capacity = 5;
  static constexpr std::size_t MaxNameLength = 32;  // characters
  static constexpr std::uint8_t ModeCount = 3;      // 0 hurdles, 1 time trial, 2 flat race

  struct Member {
    std::uint16_t id = 0;  // connection id
    std::string name;
    std::string dbRegId;  // account id as decimal text
    std::int32_t typeNo = 0;
    std::int32_t posi = 0;                            // start slot, 0 to Capacity - 1
    std::chrono::steady_clock::time_point lastHeard;  // its arrival or its last probe
  };
  struct Room {
    std::uint16_t id = 0;
    std::string name;
    std::uint8_t mode = 0;
    bool visible = true;
    bool opened = false;       // the host asked to open it for racing
    bool raceStarted = false;  // set by the racing side: the room is no longer listed
    bool closed = false;       // set by the racing side once computer riders fill it: no more joins
    std::uint16_t hostId = 0;
    std::vector<Member> members;  // in order of arrival; the first is the next host
  };

  // The connection ids of a room's members, copied (without the heap) so that sending to them may
  // change the room.
  class MemberIdList {
   public:
    void Add(std::uint16_t id) {
      if (count_ < ids_.size()) ids_[count_++] = id;
    }
    const std::uint16_t* begin() const { return ids_.data(); }
    const std::uint16_t* end() const { return ids_.data() + count_; }
    std::size_t size() const { return count_; }

   private:
    std::array<std::uint16_t, Capacity> ids_{};
    std::size_t count_ = 0;
  };

  explicit RoomPlugin(ServerContext& context);

  std::uint8_t Number() const override { return net::Tags::Room; }
  std::string_view Name() const override { return "rooms"; }
  std::span<const std::uint16_t> HandledTags() const override;
  asio::awaitable<void> Handle(Session& session, const net::Message& message) override;
  bool HandleNow(Session& session, const net::Message& message) override;
  void OnSignedOut(Session& session, const SignedInAccount& account) override;
  void OnSessionClosed(Session& session) override;

  // For the racing side and for tests (network thread only).
  const Room* RoomOf(std::uint16_t connectionId) const;
  const Room* FindRoom(std::uint16_t roomId) const;
  void MarkRaceStarted(std::uint16_t roomId);
  void CloseToJoins(std::uint16_t roomId);
  MemberIdList MemberIds(std::uint16_t roomId) const;
  // Called after a member left a room (the room may have ended with it); one listener.
  void SetMemberLeftListener(std::function<void(std::uint16_t roomId)> listener) { memberLeft_ = std::move(listener); }
  std::size_t RoomCount() const { return rooms_.size(); }

 private:
  asio::awaitable<void> Create(Session& session, const net::Message& message);
  asio::awaitable<void> Join(Session& session, const net::Message& message);
  // Whether the session's account may ride `horse` (the free horse 0 or one it bought), and is
  // still signed in to the same account and connected once that is known.
  asio::awaitable<bool> MayRide(Session& session, std::int32_t horse, const char* what);
  void Leave(Session& session);
  void GetOpenRooms(Session& session);
  void StartGame(Session& session, const net::Message& message);
  void PingSend(Session& session, const net::Message& message);
  void KickPlayer(Session& session, const net::Message& message);

  Room* MutableRoomOf(std::uint16_t connectionId);
  Room* MutableRoom(std::uint16_t roomId);
  std::optional<std::uint16_t> AllocateRoomId();
  // Takes the member out of its room: the others hear PlayerLeft (with the host after the
  // change), an empty room goes. Nothing when the connection is in no room.
  void RemoveMember(std::uint16_t connectionId, const char* why);
  // The sessions of the members other than `except`, for sending to after the room is done with.
  std::vector<std::shared_ptr<Session>> OthersIn(const Room& room, std::uint16_t except) const;
  void SendToOthers(const Room& room, std::uint16_t except, std::uint16_t tag, std::span<const std::uint8_t> payload);

  static void WriteRoom(net::MessageWriter& w, const Room& room);
  static void WritePlayer(net::MessageWriter& w, const Room& room, const Member& member);
  static bool ValidName(const std::string& name);

  ServerContext& context_;
  // Rooms by creation order (the order of the open-room list), and the ways to find them.
  std::map<std::uint64_t, Room> rooms_;
  std::unordered_map<std::uint16_t, std::uint64_t> orderOf_;       // room id -> key in rooms_
  std::unordered_map<std::uint16_t, std::uint16_t> roomOfMember_;  // connection id -> room id
  std::uint64_t nextOrder_ = 1;
  std::uint16_t nextRoomId_ = 1;
  std::function<void(std::uint16_t)> memberLeft_;
};

}  // namespace server
