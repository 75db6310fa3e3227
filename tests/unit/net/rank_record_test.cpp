/*
 * Checks that a net::Rank written by WriteRank comes back unchanged from ReadRank, and that a
 * payload missing its last byte raises ReadError instead of yielding a record.
 */
#include <gtest/gtest.h>

#include "net/message_reader.hpp"
#include "net/message_writer.hpp"
#include "net/rank_record.hpp"
#include "net/read_error.hpp"

namespace {

net::Rank ComputerRider() {
  return {.Id = net::Rank::ComputerRiderId, .Name = "Comet1234", .RankNo = 11, .TrackTimeSpend = 118.5f,
          .DbId = "Ai", .FbId = "notfb", .DeltaTimeSpend = 0, .WayPointCross = net::Rank::FinishedWayPoint};
}

TEST(RankRecord, RoundTripKeepsEveryField) {
  const net::Rank ranks[] = {
      ComputerRider(),
      {.Id = "7", .Name = "Zoë", .RankNo = 0, .TrackTimeSpend = 140.0f, .DbId = "42", .FbId = "100001",
       .DeltaTimeSpend = 139.98f, .WayPointCross = 311},
  };
  for (const auto& rank : ranks) {
    net::MessageWriter writer;
    net::WriteRank(writer, rank);
    net::MessageReader reader(writer.Data());
    EXPECT_EQ(net::ReadRank(reader), rank);
    // Equal fields alone would not show leftover bytes. The reader must also stop exactly where
    // the writer did, or whatever follows the record would be read from the wrong place.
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

}  // namespace
