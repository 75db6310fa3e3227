#pragma once
#include <cstdint>

namespace net {

// Tags of the push channel (its own port; the game's frames, game-message flag 0). A device sends
// Listen with its channel token, then Tag with the device tag it is addressed by; the server
// answers Listening or Refused, and sends a Notification for each one addressed to the device.
struct PushSubjects {
  static constexpr std::uint16_t Listen = 1;        // C->S string token
  static constexpr std::uint16_t Tag = 2;           // C->S string key; string value
  static constexpr std::uint16_t Listening = 3;     // S->C string account id (decimal)
  static constexpr std::uint16_t Refused = 4;       // S->C string reason; the server then closes
  static constexpr std::uint16_t Notification = 5;  // S->C PushNote
  static constexpr std::uint16_t TagRefused = 6;    // S->C string key; string reason
};

}  // namespace net
