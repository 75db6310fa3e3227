/*
 * Pins down the wire format of message payloads, the errors of reading them, the tag numbers and
 * the pool that recycles writers. The writer is checked against literal bytes first, so the round
 * trip through the reader cannot hide a mistake that both sides share. Numbers and counts go high
 * byte first, while the UTF-16 units inside a string go low byte first. Reads advance a position
 * that handlers compare with the length, and a failed read has to leave that position where it
 * was.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "net/message.hpp"
#include "net/message_reader.hpp"
#include "net/message_writer.hpp"
#include "net/object_pool.hpp"
#include "net/read_error.hpp"
#include "net/subjects.hpp"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Runs one case on a fresh writer and copies the bytes out, since the writer is gone when this
// returns.
Bytes Written(const std::function<void(net::MessageWriter&)>& write) {
  net::MessageWriter w;
  write(w);
  return Bytes(w.Data().begin(), w.Data().end());
}

// The name is printed on a mismatch, as the cases share one check.
struct EncodingCase {
  const char* name;
  std::function<void(net::MessageWriter&)> write;
  Bytes expected;
};

TEST(MessageWriter, EncodesEveryPrimitiveByteForByte) {
  // The two lists are named locals because the lambdas capture them by reference and run later, in
  // the loop below.
  const std::vector<std::string> noStrings;
  const std::vector<std::string> twoStrings = {"a", ""};
  const std::vector<EncodingCase> cases = {
      {"string abc", [](auto& w) { w.WriteString("abc"); }, {0, 0, 0, 6, 0x61, 0, 0x62, 0, 0x63, 0}},
      {"empty string", [](auto& w) { w.WriteString(""); }, {0, 0, 0, 0}},
      {"uint16 515", [](auto& w) { w.WriteUInt16(515); }, {0x02, 0x03}},
      {"int32 -1", [](auto& w) { w.WriteInt32(-1); }, {0xFF, 0xFF, 0xFF, 0xFF}},
      {"uint32", [](auto& w) { w.WriteUInt32(0x01020304); }, {1, 2, 3, 4}},
      {"int64 50000", [](auto& w) { w.WriteInt64(50000); }, {0, 0, 0, 0, 0, 0, 0xC3, 0x50}},
      {"int64 -2", [](auto& w) { w.WriteInt64(-2); }, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFE}},
      {"float32 1.0", [](auto& w) { w.WriteSingle(1.0f); }, {0x3F, 0x80, 0x00, 0x00}},
      {"float32 -2.5", [](auto& w) { w.WriteSingle(-2.5f); }, {0xC0, 0x20, 0x00, 0x00}},
      {"bool true, false", [](auto& w) { w.WriteBool(true).WriteBool(false); }, {1, 0}},
      {"byte", [](auto& w) { w.WriteByte(0xAB); }, {0xAB}},
      {"byte array",
       [](auto& w) {
         // A byte array has the same four-byte count in front as a string, followed by the raw
         // bytes.
         w.WriteBytes(Bytes{9, 8});
       },
       {0, 0, 0, 2, 9, 8}},
      {"empty string array", [&](auto& w) { w.WriteStrings(noStrings); }, {0, 0, 0, 0}},
      {"string array", [&](auto& w) { w.WriteStrings(twoStrings); }, {0, 0, 0, 2, 0, 0, 0, 2, 0x61, 0, 0, 0, 0, 0}},
      // U+00E9 is one code unit; U+1F40E (a horse) is a surrogate pair: the count is in bytes.
      {"non-ASCII", [](auto& w) { w.WriteString("\xC3\xA9"); }, {0, 0, 0, 2, 0xE9, 0x00}},
      {"surrogate pair", [](auto& w) { w.WriteString("\xF0\x9F\x90\x8E"); }, {0, 0, 0, 4, 0x3D, 0xD8, 0x0E, 0xDC}},
      {"fields in order",
       [](auto& w) { w.WriteString("a").WriteInt64(1); },
       {0, 0, 0, 2, 0x61, 0, 0, 0, 0, 0, 0, 0, 0, 1}},
  };
  for (const auto& c : cases) EXPECT_EQ(Written(c.write), c.expected) << c.name;
}

// One payload holds every kind of value in a row, so a read that takes too few or too many bytes
// upsets those after it. The integers sit at or near their limits to show sign and width errors,
// and -0.375 is exact in binary, so it can be compared with ==.
TEST(MessageReader, ReadsBackWhatTheWriterWrote) {
  net::MessageWriter w;
  const Bytes blob = {1, 2, 3};
  const std::vector<std::string> names = {"Guest1234567", "\xC3\xA9t\xC3\xA9", "\xF0\x9F\x90\x8E"};
  w.WriteByte(7).WriteBool(true).WriteUInt16(65535).WriteInt32(std::numeric_limits<std::int32_t>::min());
  w.WriteUInt32(4000000000u).WriteInt64(std::numeric_limits<std::int64_t>::max()).WriteSingle(-0.375f);
  w.WriteBytes(blob).WriteString("notfb").WriteStrings(names);
  const auto message = net::Message::Create(net::RoomSubjects::Create, w);
  auto r = message.GetReader();
  EXPECT_EQ(r.Length(), w.Length());
  EXPECT_EQ(r.ReadByte(), 7);
  EXPECT_TRUE(r.ReadBool());
  EXPECT_EQ(r.ReadUInt16(), 65535);
  EXPECT_EQ(r.ReadInt32(), std::numeric_limits<std::int32_t>::min());
  EXPECT_EQ(r.ReadUInt32(), 4000000000u);
  EXPECT_EQ(r.ReadInt64(), std::numeric_limits<std::int64_t>::max());
  EXPECT_EQ(r.ReadSingle(), -0.375f);
  EXPECT_EQ(r.ReadBytes(), blob);
  EXPECT_EQ(r.ReadString(), "notfb");
  EXPECT_EQ(r.ReadStrings(), names);
  // Nothing is left over: the reads took exactly what was written.
  EXPECT_EQ(r.Position(), r.Length());
}

// The values 2 and 0xFF read as false, unlike a C++ conversion to bool, and still use up their
// byte.
TEST(MessageReader, OnlyTheByteOneReadsAsTrue) {
  const Bytes data = {0, 1, 2, 0xFF};
  net::MessageReader r(data);
  EXPECT_FALSE(r.ReadBool());
  EXPECT_TRUE(r.ReadBool());
  EXPECT_FALSE(r.ReadBool());
  EXPECT_FALSE(r.ReadBool());
}

// A payload, the single read that must throw on it, and the exact text of the exception.
struct FailureCase {
  const char* name;
  Bytes data;
  std::function<void(net::MessageReader&)> read;
  const char* text;
};

// Which text comes depends on what is missing. A fixed-size value cut short gives EndOfDataText, a
// four-byte count that does not fit gives LengthExceededText, and a count that promises more than
// is left gives ElementsExceededText. The array that claims 9 strings with one byte left fails on
// its count, before its first string is tried.
TEST(MessageReader, FailsPastTheEndWithTheFixedTexts) {
  const std::vector<FailureCase> cases = {
      {"string count runs past the end",
       {0, 0, 0, 6, 0x61, 0},
       [](auto& r) { r.ReadString(); },
       net::ReadError::ElementsExceededText},
      {"payload ends inside the count", {0, 0, 0}, [](auto& r) { r.ReadString(); }, net::ReadError::LengthExceededText},
      {"negative string count",
       {0xFF, 0xFF, 0xFF, 0xFF},
       [](auto& r) { r.ReadString(); },
       net::ReadError::ElementsExceededText},
      {"byte array too long", {0, 0, 0, 2, 1}, [](auto& r) { r.ReadBytes(); }, net::ReadError::ElementsExceededText},
      {"byte array without count", {0}, [](auto& r) { r.ReadBytes(); }, net::ReadError::LengthExceededText},
      {"string array count too big",
       {0, 0, 0, 9, 0},
       [](auto& r) { r.ReadStrings(); },
       net::ReadError::ElementsExceededText},
      {"string array missing element count",
       {0, 0, 0, 2, 0, 0, 0, 0},
       [](auto& r) { r.ReadStrings(); },
       net::ReadError::LengthExceededText},
      {"int64 cut short", {0, 0, 0, 0, 0, 0, 0}, [](auto& r) { r.ReadInt64(); }, net::ReadError::EndOfDataText},
      {"uint16 from one byte", {1}, [](auto& r) { r.ReadUInt16(); }, net::ReadError::EndOfDataText},
      {"byte from nothing", {}, [](auto& r) { r.ReadByte(); }, net::ReadError::EndOfDataText},
      {"float cut short", {0x3F, 0x80}, [](auto& r) { r.ReadSingle(); }, net::ReadError::EndOfDataText},
  };
  for (const auto& c : cases) {
    net::MessageReader r(c.data);
    try {
      c.read(r);
      // Reached only if the read did not throw, which is a failure of the case too.
      ADD_FAILURE() << c.name << ": no failure";
    } catch (const net::ReadError& e) {
      // The position check after this also covers a read that fails midway: the array of two
      // strings has its count and an empty first string in place and lacks the second one's count,
      // yet the position must be back at 0.
      EXPECT_STREQ(e.what(), c.text) << c.name;
      // A failed read consumes nothing, so a handler could still inspect the rest.
      EXPECT_EQ(r.Position(), 0u) << c.name;
    }
  }
}

TEST(MessageReader, KeepsRecordsUntilThePositionReachesTheLength) {
  // The handlers' "records until the end" loop over a payload without a count.
  net::MessageWriter w;
  // Each record takes 14 bytes: two for the number, four for the count and eight for the text.
  for (int i = 0; i < 3; ++i) w.WriteUInt16(static_cast<std::uint16_t>(i)).WriteString("room");
  net::MessageReader r(w.Data());
  int records = 0;
  // Ends only if each pass consumes a whole record, so that the position lands on the length
  // exactly.
  while (r.Position() < r.Length()) {
    EXPECT_EQ(r.ReadUInt16(), records);
    EXPECT_EQ(r.ReadString(), "room");
    ++records;
  }
  EXPECT_EQ(records, 3);
}

TEST(MessageReader, TurnsBrokenUtf16IntoReplacementCharacters) {
  // An unpaired surrogate and an odd byte count come from peers; they must not stop the read.
  const Bytes data = {0, 0, 0, 5, 0x00, 0xD8, 0x41, 0x00, 0x7A, 0, 0, 0, 0};
  // The count of 5 covers 00 D8, a high surrogate without its partner, then 41 00 for A, then a
  // lone 7A; the first and the last each become U+FFFD.
  net::MessageReader r(data);
  EXPECT_EQ(r.ReadString(),
            "\xEF\xBF\xBD"
            "A"
            "\xEF\xBF\xBD");
  // The four zero bytes behind the text read as an empty string, which shows that the odd byte was
  // consumed with the first one.
  EXPECT_EQ(r.ReadString(), "");
}

// The finished tag values peers rely on, checked when this file compiles.
static_assert(net::Tags::TagsPerPlugin == 256);
// Each group of subjects starts at a multiple of 256, so the groups' tags do not overlap while a
// group stays below 256 entries.
static_assert(net::LoginSubjects::Shift == 0 && net::FriendSubjects::Shift == 256);
static_assert(net::RoomSubjects::Shift == 512 && net::RacingSubjects::Shift == 768);
static_assert(net::LoginSubjects::LoginSuccessAlready == 10 && net::LoginSubjects::UpdateCash == 8);
// Finished values include the shift: 274 is 256 + 18, and 515 in the next line is 512 + 3.
static_assert(net::FriendSubjects::AddFriendSucessfully == 274 && net::FriendSubjects::GetOnlineFriends == 273);
static_assert(net::RoomSubjects::GetOpenRooms == 515 && net::RoomSubjects::KickPlayer == 528);
static_assert(net::RacingSubjects::SpeedFactor == 768 && net::RacingSubjects::myWaypointNo == 775);
// The same number as LoginSuccessAlready above, so the value alone does not tell the two apart.
static_assert(net::ChatSubjects::GetActiveGroupsFailed == 10);

// Three writers are out at once from a pool of capacity two. When their handles leave the scope
// two go back to the idle list and the third is freed, so IdleCount() is 2 and not 3.
TEST(ObjectPool, ReusesUpToItsCapacityAndFreesTheRest) {
  auto pool = net::ObjectPool<net::MessageWriter>::Create(2, [](net::MessageWriter& w) { w.Clear(); });
  {
    auto a = pool->Take();
    auto b = pool->Take();
    auto c = pool->Take();
    a->WriteInt32(5);
  }
  EXPECT_EQ(pool->IdleCount(), 2u);
  auto again = pool->Take();
  // A reused writer starts empty.
  EXPECT_EQ(again->Length(), 0u);
  EXPECT_EQ(pool->IdleCount(), 1u);
  // Share() gives the object up to a shared_ptr, which has to return it to the pool when the last
  // owner lets go: the idle count goes from 1 back to 2.
  std::shared_ptr<net::MessageWriter> shared = std::move(again).Share();
  shared.reset();
  EXPECT_EQ(pool->IdleCount(), 2u);
}

}  // namespace
