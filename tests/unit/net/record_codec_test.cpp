/*
 * Puts ranks, a room and a player through MessageWriter and checks the bytes in two ways. Ranks
 * and the player are read back through MessageReader, which shows that the two sides agree with
 * each other. The room and the player are also compared with byte lists written out by hand, which
 * pin the layout itself.
 */
#include <gtest/gtest.h>

#include "net/message_reader.hpp"
#include "net/message_writer.hpp"
#include "net/rank_record.hpp"
#include "net/read_error.hpp"
#include "net/room_record.hpp"

#include <vector>

namespace {

net::Rank ComputerRider() {
  return {.Id = net::Rank::ComputerRiderId,
          .Name = "Comet1234",
          .RankNo = 11,
          .TrackTimeSpend = 118.5f,
          .DbId = "Ai",
          .FbId = "notfb",
          .DeltaTimeSpend = 0,
          .WayPointCross = net::Rank::FinishedWayPoint};
}

TEST(RankRecord, RoundTripKeepsEveryField) {
  const net::Rank ranks[] = {
      ComputerRider(),
      {.Id = "7",
       .Name = "Zoë",
       .RankNo = 0,
       .TrackTimeSpend = 140.0f,
       .DbId = "42",
       .FbId = "100001",
       .DeltaTimeSpend = 139.98f,
       .WayPointCross = 311},
  };
  for (const auto& rank : ranks) {
    net::MessageWriter writer;
    net::WriteRank(writer, rank);
    net::MessageReader reader(writer.Data());
    EXPECT_EQ(net::ReadRank(reader), rank);
    EXPECT_EQ(reader.Position(), writer.Length());
  }
}

TEST(RankRecord, CutShortPayloadThrows) {
  net::MessageWriter writer;
  net::WriteRank(writer, ComputerRider());
  const auto whole = writer.Data();
  net::MessageReader reader(whole.first(whole.size() - 1));
  EXPECT_THROW(net::ReadRank(reader), net::ReadError);
}

// The records' bytes as the server and every client must lay them out, checked against hand-made
// bytes so that a writer and a reader that drift together still fail here.
TEST(RoomRecords, BytesOnTheWire) {
  net::MessageWriter room;
  net::WriteRoom(room, {.Id = 0x0102, .Name = "50", .Mode = 2, .MaxPlayers = 5, .CurrentPlayers = 3});
  // Id is two bytes, high byte first. The four-byte length after it counts bytes, not characters:
  // "50" gives 4, as each character takes two bytes, low byte first. Mode, MaxPlayers and
  // CurrentPlayers end the record with one byte each.
  const std::vector<uint8_t> roomBytes = {0x01, 0x02, 0, 0, 0, 4, '5', 0, '0', 0, 2, 5, 3};
  EXPECT_EQ(std::vector<uint8_t>(room.Data().begin(), room.Data().end()), roomBytes);

  net::MessageWriter player;
  net::WritePlayer(player, {.Id = 7, .Name = "Al", .IsHost = true, .posi = 1, .TypeNo = 3, .Ping = 9, .DbRegId = "4"});
  // Id takes four bytes here, not two as in the room. After the name, IsHost is a single 1, posi
  // and TypeNo take four bytes each, and the 2 is DbRegId's length in bytes.
  const std::vector<uint8_t> playerBytes = {0, 0, 0, 7, 0, 0, 0, 4, 'A', 0, 'l', 0,   1, 0,
                                            0, 0, 1, 0, 0, 0, 3, 0, 0,   0, 2,   '4', 0};
  EXPECT_EQ(std::vector<uint8_t>(player.Data().begin(), player.Data().end()), playerBytes);

  net::MessageReader reader(player.Data());
  const net::Player back = net::ReadPlayer(reader);
  EXPECT_EQ(back.Name, "Al");
  EXPECT_EQ(back.Ping, 0) << "the probe count is the client's own and never travels";
  EXPECT_EQ(back.DbRegId, "4");
}

}  // namespace
