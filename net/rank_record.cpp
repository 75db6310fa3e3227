/*
 * Writes and reads a race result field by field. The record has no field marks, so both functions
 * must keep the same order and types, and a change to one needs the same change to the other.
 */
#include "net/rank_record.hpp"

#include "net/message_reader.hpp"
#include "net/message_writer.hpp"

namespace net {

void WriteRank(MessageWriter& writer, const Rank& rank) {
  writer.WriteString(rank.Id)
      .WriteString(rank.Name)
      .WriteInt32(rank.RankNo)
      .WriteSingle(rank.TrackTimeSpend)
      .WriteString(rank.DbId)
      .WriteString(rank.FbId)
      .WriteSingle(rank.DeltaTimeSpend)
      .WriteInt32(rank.WayPointCross);
}

// Running out of data midway leaves the reader after the last complete field.
Rank ReadRank(MessageReader& reader) {
  Rank rank;
  rank.Id = reader.ReadString();
  rank.Name = reader.ReadString();
  rank.RankNo = reader.ReadInt32();
  rank.TrackTimeSpend = reader.ReadSingle();
  rank.DbId = reader.ReadString();
  rank.FbId = reader.ReadString();
  rank.DeltaTimeSpend = reader.ReadSingle();
  rank.WayPointCross = reader.ReadInt32();
  return rank;
}

}  // namespace net
