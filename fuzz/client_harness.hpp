#pragma once
// The client's protocol clients fed as the connection feeds them, for the client_* fuzz targets.
// Each input runs in a fresh quiet client world where this player is player 7 and, as the first
// byte says, in room 21 (bit 0) and in training (bit 1). Then messages, each
//   byte  head: bits 0-2 frames the world runs after the message, bits 3-4 the plug-in range,
//         counted from the target's own (0 is its own range, 1 the next, ...)
//   byte  subject (the tag within the range)
//   uint16 big-endian payload length (cut to what is left), then the payload.
// No connection object exists, so what a handler sends in reply is refused and logged.
#include <cstddef>
#include <cstdint>
#include <functional>

#include "net/client_events.hpp"

namespace fuzzclient {

inline constexpr std::uint32_t kMyId = 7;
inline constexpr std::uint16_t kRoomId = 21;

// What a target does in the fresh world before the messages (make its components), and with each
// message.
struct Client {
  std::function<void()> setUp;
  std::function<void(const net::MessageReceivedEventArgs&)> deliver;
};

int Run(std::uint8_t ownPlugin, const std::uint8_t* data, std::size_t size, const Client& client);

}  // namespace fuzzclient
