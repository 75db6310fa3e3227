#pragma once

#include <cstdint>

#include "engine/core/component.hpp"

namespace game {

// The add-friend button of a rider on the result board: asks the server to make the rider a friend
// and takes no clicks for ten seconds after.
class FriendRequestSend : public engine::Component {
 public:
  static constexpr float kPause = 10;

  uint32_t id = 0;  // the rider's player id on the server

  void AssignId(uint32_t playerId) { id = playerId; }
  void SendRequest();

 private:
  engine::Routine PauseButton();
};

}  // namespace game
