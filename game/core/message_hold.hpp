#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "net/client_events.hpp"

namespace game {

// Keeps the received messages of one tag range back while the scene that handles them is still
// on its way, and hands them over, in arrival order, once its handlers listen. A server that sends
// without end cannot grow it: past kMaxHeld messages the rest are dropped (logged once).
class MessageHold {
 public:
  static constexpr size_t kMaxHeld = 128;

  // Tags in [first, last) are held while the hold is on.
  MessageHold(uint16_t first, uint16_t last) : first_(first), last_(last) {}

  // Starts holding (from an empty hold); the messages held so far are dropped.
  void Hold();
  // Takes the message if it is one of the held range and the hold is on; otherwise the caller
  // hands it on itself.
  bool Offer(const net::MessageReceivedEventArgs& e);
  // Ends the hold and hands every held message to `deliver`, oldest first; each goes out once.
  void Release(const std::function<void(const net::MessageReceivedEventArgs&)>& deliver);
  // Ends the hold and drops what it holds (the room was left, the connection closed).
  void Clear();

  bool holding() const { return holding_; }
  size_t held() const { return held_.size(); }

 private:
  uint16_t first_, last_;
  bool holding_ = false;
  size_t dropped_ = 0;
  std::vector<net::MessageReceivedEventArgs> held_;
};

}  // namespace game
