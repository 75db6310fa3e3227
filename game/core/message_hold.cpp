/*
 * Buffers messages of one tag range between Hold and Release, so that they can be handled late but
 * in order. The receiver passes each message to Offer first and handles it itself when that
 * returns false.
 */
#include "game/core/message_hold.hpp"

#include <string>
#include <utility>

#include "engine/platform/log.hpp"

namespace game {

void MessageHold::Hold() {
  held_.clear();
  dropped_ = 0;
  holding_ = true;
}

bool MessageHold::Offer(const net::MessageReceivedEventArgs& e) {
  if (!holding_ || !e.message) return false;
  const uint16_t tag = e.Tag();
  // The end is exclusive: with a range of 10 to 20, tag 19 is held and tag 20 is not.
  if (tag < first_ || tag >= last_) return false;
  if (held_.size() < kMaxHeld) {
    held_.push_back(e);
  } else if (dropped_++ == 0) {
    engine::LogWarning("more than " + std::to_string(kMaxHeld) +
                       " race messages came before the race scene listened; the message with tag " +
                       std::to_string(tag) + " and those after it are dropped");
  }
  // True for a dropped message as well, so the caller does not deliver it out of order.
  return true;
}

void MessageHold::Release(const std::function<void(const net::MessageReceivedEventArgs&)>& deliver) {
  // Taken out first: a handler may start a new hold, or clear this one, while the list goes out.
  std::vector<net::MessageReceivedEventArgs> out = std::move(held_);
  held_.clear();
  holding_ = false;
  if (dropped_ > 0)
    engine::LogWarning(std::to_string(dropped_) + " race messages were dropped before the race scene listened");
  // Reset before delivery, so a hold started by a handler keeps its own count.
  dropped_ = 0;
  for (const auto& e : out) deliver(e);
}

void MessageHold::Clear() {
  held_.clear();
  dropped_ = 0;
  holding_ = false;
}

}  // namespace game
