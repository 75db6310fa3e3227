#pragma once
#include <asio/steady_timer.hpp>
#include <cstdint>
#include <memory>
#include <random>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "net/rank_record.hpp"
#include "net/tags.hpp"
#include "server/plugins/plugin.hpp"
#include "server/server_context.hpp"

namespace net {
class MessageWriter;
}

namespace server {

class RoomPlugin;

// The racing plug-in (tags 768-1023), beside the room plug-in whose rooms it races in:
//   - the riders' movements (speed factor, jump, hurdle hit, progress), accepted from a member of
//     the room they name and relayed to every member, the sender included, under the sender's id;
//   - the host's requests: computer riders to fill the field to five (the room then takes no more
//     joins) and the start (the room is then no longer listed);
//   - the results: one rank per rider, members only for themselves and the host for the computer
//     riders, the room's list sent to every member after each rank, final once every rider is in
//     (members who left count as done) or once the race's time-out has passed.
class RacingPlugin : public Plugin {
 public:
  static constexpr std::size_t FieldSize = 5;    // members and computer riders together
  static constexpr std::int32_t TypeCount = 10;  // horse types 0-9

  RacingPlugin(ServerContext& context, RoomPlugin& rooms);
  ~RacingPlugin() override;

  std::uint8_t Number() const override { return net::Tags::Racing; }
  std::string_view Name() const override { return "racing"; }
  asio::awaitable<void> Handle(Session& session, const net::Message& message) override;
  bool HandleNow(Session& session, const net::Message& message) override;

 private:
  struct Race {
    std::uint64_t serial = 0;  // tells a time-out of this race from one of a later room with the same id
    bool ridersAdded = false;
    bool started = false;
    bool final = false;
    std::vector<std::string> computerRiders;  // names given, in order
    std::vector<net::Rank> ranks;             // in order of arrival
    std::vector<std::uint16_t> rankedMembers;
    std::vector<std::string> rankedRiders;
    std::unique_ptr<asio::steady_timer> timeout;
  };

  void Relay(Session& session, const net::Message& message);
  void AddComputerRiders(Session& session, const net::Message& message);
  void StartRace(Session& session, const net::Message& message);
  void RankPlayer(Session& session, const net::Message& message);
  void ReqResult(Session& session, const net::Message& message);

  // The room the session is a member of, when it is `roomId`; otherwise logs and gives 0.
  std::uint16_t MemberRoom(const Session& session, std::uint16_t roomId, const char* what) const;
  bool IsHost(const Session& session, std::uint16_t roomId) const;
  Race& RaceOf(std::uint16_t roomId);
  // Sets the final flag when every rider still in the race has a rank.
  void UpdateFinal(std::uint16_t roomId, Race& race);
  void OnMemberLeft(std::uint16_t roomId);
  void OnTimeout(std::uint16_t roomId, std::uint64_t serial);
  std::string ComputerRiderName(const Race& race);

  void WriteList(net::MessageWriter& w, const Race& race) const;
  // Sends to every member of the room, walking a copy of the member list.
  void SendToRoom(std::uint16_t roomId, std::uint16_t tag, const net::MessageWriter& writer);
  void SendToRoom(std::uint16_t roomId, std::uint16_t tag, std::span<const std::uint8_t> payload);
  void SendListToRoom(std::uint16_t roomId);

  ServerContext& context_;
  RoomPlugin& rooms_;
  std::unordered_map<std::uint16_t, Race> races_;  // by room id
  std::uint64_t nextSerial_ = 1;
  std::mt19937 random_;
};

}  // namespace server
