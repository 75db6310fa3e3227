#pragma once

#include <cstdint>
#include <string>

namespace net {

class MessageReader;
class MessageWriter;

// One rider's race result as it travels on the wire; the same record describes a member and a
// computer rider. The client, the server, the tests and the benchmarks all read and write it here.
struct Rank {
  std::string Id;                  // the member's connection id in decimal, "0AI00" for a computer rider
  std::string Name;                // display name; a computer rider's name ends in four characters the board strips
  std::int32_t RankNo = 0;         // 0 in a member's report, 11 in a computer rider's; never read by the client
  float TrackTimeSpend = 0;        // race time in seconds, the primary sort key of a result list
  std::string DbId;                // account id, "Ai" for a computer rider
  std::string FbId;                // social id, "notfb" without one
  float DeltaTimeSpend = 0;        // the time-trial clock when the rider stopped
  std::int32_t WayPointCross = 0;  // FinishedWayPoint once over the line, else the waypoint reached

  static constexpr std::int32_t FinishedWayPoint = -10;
  static constexpr const char* ComputerRiderId = "0AI00";

  bool operator==(const Rank&) const = default;
};

// Wire form, in order: Id string, Name string, RankNo int32, TrackTimeSpend float32, DbId string,
// FbId string, DeltaTimeSpend float32, WayPointCross int32.
void WriteRank(MessageWriter& writer, const Rank& rank);
// Throws net::ReadError when the payload ends early.
Rank ReadRank(MessageReader& reader);

}  // namespace net
