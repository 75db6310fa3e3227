#pragma once

#include <cstdint>
#include <string>

namespace net {
class MessageReader;
}

namespace game {

// One open room as the server lists it. The client only reads rooms; the server writes them in the
// order of Read below.
struct Room {
  uint16_t Id = 0;             // sent back in every request about this room
  std::string Name;            // in practice the entry fee as decimal digits ("500", "10000", ...)
  uint8_t Mode = 0;            // 0 hurdle race, 1 time trial, 2 flat race
  uint8_t MaxPlayers = 0;      // capacity, chosen by the server
  uint8_t CurrentPlayers = 0;  // members when the server described the room

  // Reads the wire form: Id uint16, Name string, Mode byte, MaxPlayers byte, CurrentPlayers byte.
  // Throws net::ReadError when the payload ends early.
  static Room Read(net::MessageReader& reader);
};

}  // namespace game
