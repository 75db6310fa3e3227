#pragma once

#include <cstdint>
#include <string>

namespace net {
class MessageReader;
}

namespace game {

// One member of a room as the server describes it. The client only reads players; the server
// writes them in the order of Read below.
struct Player {
  uint32_t Id = 0;      // the member's connection id (the server's 16-bit id in 32 bits)
  std::string Name;
  bool IsHost = false;
  int32_t posi = 0;     // start slot
  int32_t TypeNo = 0;   // selected horse type
  int32_t Ping = 0;     // local only: probes the member has not answered since its last answer
  std::string DbRegId;  // account id in the server's user store

  // Reads the wire form: Id uint32, Name string, IsHost bool, posi int32, TypeNo int32, DbRegId
  // string. Throws net::ReadError when the payload ends early.
  static Player Read(net::MessageReader& reader);
};

}  // namespace game
