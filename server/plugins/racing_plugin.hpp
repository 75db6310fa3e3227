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
#include "server/plugins/gauge_cycle.hpp"
#include "server/plugins/plugin.hpp"
#include "server/server_context.hpp"

namespace net {
class MessageWriter;
}

namespace server {

class PurseLedger;
class RoomPlugin;

// The racing plug-in (tags 768-1023), beside the room plug-in whose rooms it races in:
//   - the riders' movements (speed factor, jump, hurdle hit, progress), accepted from a member of
//     the room they name and relayed to every member, the sender included, under the sender's id;
//   - the host's requests: computer riders to fill the field to five (the room then takes no more
//     joins) and the start (the room is then no longer listed);
//   - the results: one rank per rider, members only for themselves and the host for the computer
//     riders, the room's list sent to every member after each rank, final once every rider is in
//     (members who left count as done) or once the race's time-out has passed.
// What a rider claims is checked against what a horse can do: a gauge hit only once the gauge can
// be free again, a result no faster than the fastest horse runs. When the results are final (or
// the room ends with the race unfinished) the race is settled: each member that paid its fee at
// the start gets the prize of its place on the final board, priced by the fee it paid, in the
// purse ledger.
class RacingPlugin : public Plugin {
 public:
  static constexpr std::size_t FieldSize = 5;    // members and computer riders together
  static constexpr std::int32_t TypeCount = 10;  // horse types 0-9

  RacingPlugin(ServerContext& context, RoomPlugin& rooms, PurseLedger& ledger);
  ~RacingPlugin() override;

  std::uint8_t Number() const override { return net::Tags::Racing; }
  std::string_view Name() const override { return "racing"; }
  std::span<const std::uint16_t> HandledTags() const override;
  asio::awaitable<void> Handle(Session& session, const net::Message& message) override;
  bool HandleNow(Session& session, const net::Message& message) override;

 private:
  struct Entrant {
    std::int64_t accountId = 0;
    std::int64_t paid = 0;  // the entry fee it paid at the start
  };
  struct Race {
    std::uint64_t serial = 0;  // tells a time-out of this race from one of a later room with the same id
    bool ridersAdded = false;
    bool started = false;
    bool final = false;
    bool settled = false;  // the prizes went to the ledger
    std::uint8_t mode = 0;
    double startedAt = 0;  // on the race clock
    std::vector<Entrant> entrants;
    std::unordered_map<std::uint16_t, GaugeCycle> gauges;  // by member connection
    std::vector<std::string> computerRiders;               // names given, in order
    std::vector<net::Rank> ranks;                          // in order of arrival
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
  // Pays every entrant its prize by the final board, once.
  void Settle(std::uint16_t roomId, Race& race);
  // Seconds on the race clock, which runs as much faster than real time as the game's clocks.
  double RaceClock() const;
  // Whether a gauge hit or hurdle knock of the sender passes the gauge's cycle.
  bool GaugeAllows(Session& session, std::uint16_t roomId, std::uint16_t tag);
  std::string ComputerRiderName(const Race& race);

  void WriteList(net::MessageWriter& w, const Race& race) const;
  // Sends to every member of the room, walking a copy of the member list.
  void SendToRoom(std::uint16_t roomId, std::uint16_t tag, const net::MessageWriter& writer);
  void SendToRoom(std::uint16_t roomId, std::uint16_t tag, std::span<const std::uint8_t> payload);
  void SendListToRoom(std::uint16_t roomId);

  ServerContext& context_;
  RoomPlugin& rooms_;
  PurseLedger& ledger_;
  std::unordered_map<std::uint16_t, Race> races_;  // by room id
  std::uint64_t nextSerial_ = 1;
  std::mt19937 random_;
};

}  // namespace server
