/*
 * Turns fuzz input into a series of network messages for one client handler, delivered inside a
 * fresh quiet world. The first byte picks the starting state; the rest is a run of records, each a
 * four-byte header and a payload.
 */
#include "fuzz/client_harness.hpp"

#include <memory>
#include <vector>

#include "engine/core/world.hpp"
#include "game/core/game_manager.hpp"
#include "game/rooms/room_manager.hpp"
#include "net/message.hpp"
#include "net/tags.hpp"

namespace fuzzclient {

int Run(std::uint8_t ownPlugin, const std::uint8_t* data, std::size_t size, const Client& client) {
  if (size == 0) return 0;
  engine::World world(engine::WorldOptions::Quiet());
  auto& gm = game::GameManager::Instance();
  gm.isTrainingMode = (data[0] & 2) != 0;
  gm.MyPlayer = std::make_shared<game::Player>();
  gm.MyPlayer->Id = kMyId;
  gm.MyPlayer->Name = "Rider7";
  // Bit 0 of the first byte puts the player in a room, bit 1 above selects training mode.
  if (data[0] & 1) {
    game::Room room;
    room.Id = kRoomId;
    game::RoomManager::CurrentRoom() = room;
  }
  if (client.setUp) client.setUp();
  world.RunFrame();

  std::size_t at = 1;
  for (int count = 0; count < 64 && at + 4 <= size; ++count) {
    const std::uint8_t head = data[at];
    const std::uint8_t subject = data[at + 1];
    // Big-endian length, cut below to the bytes left, so the last record may be short.
    std::size_t length = (std::size_t{data[at + 2]} << 8) | data[at + 3];
    at += 4;
    length = std::min(length, size - at);
    // Bits 3 and 4 shift the plugin, wrapping at four; zero keeps the handler's own.
    const std::uint8_t plugin = (ownPlugin + ((head >> 3) & 3)) % 4;
    net::MessageReceivedEventArgs e;
    e.message =
        std::make_shared<const net::Message>(static_cast<std::uint16_t>(plugin * net::Tags::TagsPerPlugin + subject),
                                             std::vector<std::uint8_t>(data + at, data + at + length));
    at += length;
    client.deliver(e);
    // The low three bits let 0 to 7 frames pass between messages.
    world.RunFrames(head & 7);
  }
  return 0;
}

}  // namespace fuzzclient
