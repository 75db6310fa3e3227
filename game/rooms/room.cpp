/*
 * Decodes one room record; the reads consume the stream, so their order is the wire layout.
 */
#include "game/rooms/room.hpp"

#include "net/message_reader.hpp"

namespace game {

Room Room::Read(net::MessageReader& reader) {
  Room r;
  r.Id = reader.ReadUInt16();
  r.Name = reader.ReadString();
  r.Mode = reader.ReadByte();
  r.MaxPlayers = reader.ReadByte();
  r.CurrentPlayers = reader.ReadByte();
  return r;
}

}  // namespace game
