#pragma once

#include <memory>
#include <string>

#include "sdk/push/push_sdk.hpp"

namespace engine {
class World;
}

namespace game {

// The push-notification service of the client world, and the channel token that lets this player
// receive and send notifications. Without an installed service the game runs with one that
// delivers nothing (notifications are then simply not available).
struct PushService {
  static sdk::push::PushSdk& Current();
  static void Install(engine::World& world, std::unique_ptr<sdk::push::PushSdk> sdk);

  // The token the web service handed the signed-in player; empty while there is none.
  static const std::string& Token();
  // Keeps the token and hands it to the service (an empty one stops it listening).
  static void SetToken(const std::string& token);
};

}  // namespace game
