#pragma once

#include <cstdint>
#include <string>

namespace net {

class MessageReader;
class MessageWriter;

// One open room as the server lists it. The client, the server, the tests and the benchmarks all
// read and write it here.
struct Room {
  std::uint16_t Id = 0;             // sent back in every request about this room
  std::string Name;                 // in practice the entry fee as decimal digits ("500", "10000", ...)
  std::uint8_t Mode = 0;            // 0 hurdle race, 1 time trial, 2 flat race
  std::uint8_t MaxPlayers = 0;      // capacity, chosen by the server
  std::uint8_t CurrentPlayers = 0;  // members when the server described the room

  bool operator==(const Room&) const = default;
};

// Wire form, in order: Id uint16, Name string, Mode byte, MaxPlayers byte, CurrentPlayers byte.
void WriteRoom(MessageWriter& writer, const Room& room);
// Throws net::ReadError when the payload ends early.
Room ReadRoom(MessageReader& reader);

// One member of a room as the server describes it.
struct Player {
  std::uint32_t Id = 0;  // the member's connection id (the server's 16-bit id in 32 bits)
  std::string Name;      // the name to show: the display name the account was created with
  bool IsHost = false;
  std::int32_t posi = 0;    // start slot
  std::int32_t TypeNo = 0;  // selected horse type
  std::int32_t Ping = 0;    // kept by the client only: probes the member has not answered; never sent
  std::string DbRegId;      // account id in the server's user store
};

// Wire form, in order: Id uint32, Name string, IsHost bool, posi int32, TypeNo int32, DbRegId string.
void WritePlayer(MessageWriter& writer, const Player& player);
// Throws net::ReadError when the payload ends early.
Player ReadPlayer(MessageReader& reader);

}  // namespace net
