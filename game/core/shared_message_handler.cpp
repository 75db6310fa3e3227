/*
 * Counts components in and out around a single event subscription, so every Join needs its own
 * Leave.
 */
#include "game/core/shared_message_handler.hpp"

#include <string>

#include "engine/platform/log.hpp"
#include "game/core/game_control.hpp"
#include "game/core/server_client.hpp"

namespace game {

void SharedMessageHandler::Join(const char* owner, Handler handler) {
  // Counted even if subscribing fails below, so that the Leave still matches; a later Join then
  // tries to subscribe again.
  ++components_;
  if (subscription_.active()) return;
  ServerClient* client = GameControl::Client();
  if (!client) {
    engine::LogWarning(std::string(owner) +
                       ": there is no connection object to listen to; its replies are not handled");
    return;
  }
  subscription_ = client->MessageReceived.Subscribe(
      [handler](ServerClient&, const net::MessageReceivedEventArgs& e) { handler(e); });
}

void SharedMessageHandler::Leave() {
  if (components_ > 0 && --components_ == 0) subscription_.Unsubscribe();
}

}  // namespace game
