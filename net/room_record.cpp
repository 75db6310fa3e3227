/*
 * Carries rooms and their members over the wire, with one write and read pair for each record.
 * Fields follow one another unmarked, so each pair must agree on order and width.
 */
#include "net/room_record.hpp"

#include "net/message_reader.hpp"
#include "net/message_writer.hpp"

namespace net {

void WriteRoom(MessageWriter& writer, const Room& room) {
  writer.WriteUInt16(room.Id)
      .WriteString(room.Name)
      .WriteByte(room.Mode)
      .WriteByte(room.MaxPlayers)
      .WriteByte(room.CurrentPlayers);
}

// Each read undoes only itself, so a payload that ends early leaves the reader after the last
// complete field.
Room ReadRoom(MessageReader& reader) {
  Room room;
  room.Id = reader.ReadUInt16();
  room.Name = reader.ReadString();
  room.Mode = reader.ReadByte();
  room.MaxPlayers = reader.ReadByte();
  room.CurrentPlayers = reader.ReadByte();
  return room;
}

void WritePlayer(MessageWriter& writer, const Player& player) {
  writer.WriteUInt32(player.Id)
      .WriteString(player.Name)
      .WriteBool(player.IsHost)
      .WriteInt32(player.posi)
      .WriteInt32(player.TypeNo)
      .WriteString(player.DbRegId);
}

// Ping is not on the wire, so it stays 0 in the result.
Player ReadPlayer(MessageReader& reader) {
  Player player;
  player.Id = reader.ReadUInt32();
  player.Name = reader.ReadString();
  player.IsHost = reader.ReadBool();
  player.posi = reader.ReadInt32();
  player.TypeNo = reader.ReadInt32();
  player.DbRegId = reader.ReadString();
  return player;
}

}  // namespace net
