#pragma once

#include <cstdint>
#include <string>

#include "engine/platform/log.hpp"
#include "game/core/game_control.hpp"
#include "game/core/server_client.hpp"

namespace game {

// Sends one request to the game server, built by `fill` on a fresh writer, in reliable mode. Without
// a connection object (offline, or after going offline) the request is dropped with a log line.
template <class Fill>
void SendRequest(uint16_t tag, const char* what, Fill&& fill) {
  ServerClient* client = GameControl::Client();
  if (!client) {
    engine::LogWarning(std::string(what) + " was not sent: there is no connection object");
    return;
  }
  auto writer = client->CreateWriter();
  fill(*writer);
  auto message = client->CreateMessage(tag, *writer);
  writer.Release();
  client->SendMessage(*message, net::SendMode::Reliable);
}

}  // namespace game
