/*
 * Decodes one member record; each read consumes the stream, so the order of these calls must match
 * the sender's.
 */
#include "game/rooms/player.hpp"

#include "net/message_reader.hpp"

namespace game {

Player Player::Read(net::MessageReader& reader) {
  Player p;
  p.Id = reader.ReadUInt32();
  p.Name = reader.ReadString();
  p.IsHost = reader.ReadBool();
  p.posi = reader.ReadInt32();
  p.TypeNo = reader.ReadInt32();
  p.DbRegId = reader.ReadString();
  return p;
}

}  // namespace game
