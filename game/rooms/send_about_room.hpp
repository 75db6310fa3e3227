#pragma once

#include <cstdint>
#include <string>

#include "engine/platform/log.hpp"
#include "game/core/send_request.hpp"
#include "game/rooms/room_manager.hpp"
#include "net/message_writer.hpp"

namespace game {

// Sends one request about the current room: the room's id first, then what `fill` writes. Outside a
// room nothing is sent (logged).
template <class Fill>
void SendAboutRoom(uint16_t tag, const char* what, Fill&& fill) {
  const auto& room = RoomManager::CurrentRoom();
  if (!room) {
    engine::LogWarning(std::string(what) + " was not sent: this client is not in a room");
    return;
  }
  const uint16_t roomId = room->Id;
  SendRequest(tag, what, [&](net::MessageWriter& w) {
    w.WriteUInt16(roomId);
    fill(w);
  });
}

}  // namespace game
