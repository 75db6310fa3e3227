#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "net/frame_decoder.hpp"
#include "net/framing.hpp"

namespace {

using Bytes = std::vector<std::uint8_t>;
using Status = net::FrameDecoder::Status;

Bytes Frame(std::uint8_t flags, std::uint16_t tag, const Bytes& payload) {
  Bytes out;
  net::Framing::Append(out, flags, tag, payload);
  return out;
}

TEST(Framing, WritesLengthFlagsTagPayload) {
  EXPECT_EQ(Frame(0, 515, {0xAA}), (Bytes{0, 0, 0, 4, 0, 0x02, 0x03, 0xAA}));
  EXPECT_EQ(Frame(1, 0, {0x12, 0x34}), (Bytes{0, 0, 0, 5, 1, 0, 0, 0x12, 0x34}));
  EXPECT_THROW(Frame(0, 1, Bytes(net::Framing::MaxPayload + 1)), std::length_error);
}

// Short reads: TCP may hand over any split of the stream.
TEST(FrameDecoder, ReassemblesFramesFedOneByteAtATime) {
  Bytes stream = Frame(0, 768, {1, 2, 3});
  const Bytes second = Frame(0, 2, {});
  stream.insert(stream.end(), second.begin(), second.end());
  net::FrameDecoder decoder;
  std::vector<std::pair<std::uint16_t, Bytes>> got;
  for (std::uint8_t byte : stream) {
    decoder.Feed(Bytes{byte});
    net::FrameDecoder::Frame f;
    while (decoder.Next(f) == Status::Frame) got.emplace_back(f.tag, Bytes(f.payload.begin(), f.payload.end()));
  }
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0], (std::pair<std::uint16_t, Bytes>{768, {1, 2, 3}}));
  EXPECT_EQ(got[1], (std::pair<std::uint16_t, Bytes>{2, {}}));
  EXPECT_FALSE(decoder.HasPartialFrame());
}

TEST(FrameDecoder, YieldsManyFramesFromOneRead) {
  Bytes stream;
  for (int i = 0; i < 1000; ++i) {
    const Bytes f = Frame(0, static_cast<std::uint16_t>(i), {static_cast<std::uint8_t>(i)});
    stream.insert(stream.end(), f.begin(), f.end());
  }
  net::FrameDecoder decoder;
  decoder.Feed(stream);
  net::FrameDecoder::Frame f;
  int n = 0;
  while (decoder.Next(f) == Status::Frame) EXPECT_EQ(f.tag, n++);
  EXPECT_EQ(n, 1000);
}

TEST(FrameDecoder, AcceptsTheLargestFrame) {
  const Bytes big(net::Framing::MaxPayload, 0x5A);
  net::FrameDecoder decoder;
  decoder.Feed(Frame(0, 7, big));
  net::FrameDecoder::Frame f;
  ASSERT_EQ(decoder.Next(f), Status::Frame);
  EXPECT_EQ(f.payload.size(), big.size());
}

// The buffer starts empty, grows to what the frame under way needs, keeps bytes in order across
// growing and compacting, and is let go once nothing is buffered.
TEST(FrameDecoder, GrowsAsFramesNeedAndLetsGoWhenEmpty) {
  const std::vector<std::size_t> sizes = {
      0, 1, 4090, 5000, net::Framing::MaxPayload, 3, 70, net::Framing::MaxPayload - 1};
  Bytes stream;
  for (std::size_t i = 0; i < sizes.size(); ++i) {
    Bytes payload(sizes[i]);
    for (std::size_t j = 0; j < payload.size(); ++j) payload[j] = static_cast<std::uint8_t>(i * 31 + j);
    const Bytes f = Frame(0, static_cast<std::uint16_t>(i), payload);
    stream.insert(stream.end(), f.begin(), f.end());
  }
  for (std::size_t chunk : {std::size_t{1}, std::size_t{7}, std::size_t{4096}, std::size_t{9000}, std::size_t{70000}}) {
    SCOPED_TRACE("reads of " + std::to_string(chunk) + " bytes");
    net::FrameDecoder decoder;
    EXPECT_EQ(decoder.Capacity(), 0u);
    std::size_t next = 0, at = 0;
    while (at < stream.size()) {
      // Read in place, as a socket does.
      auto space = decoder.WritableSpace();
      const std::size_t n = std::min({chunk, space.size(), stream.size() - at});
      std::copy_n(stream.begin() + static_cast<std::ptrdiff_t>(at), n, space.begin());
      decoder.Commit(n);
      at += n;
      EXPECT_LE(decoder.Capacity(), 2 * (net::Framing::LengthSize + net::Framing::MaxFrameLength));
      net::FrameDecoder::Frame f;
      while (decoder.Next(f) == Status::Frame) {
        ASSERT_EQ(f.tag, next);
        ASSERT_EQ(f.payload.size(), sizes[next]);
        for (std::size_t j = 0; j < f.payload.size(); ++j)
          ASSERT_EQ(f.payload[j], static_cast<std::uint8_t>(next * 31 + j));
        ++next;
      }
    }
    EXPECT_EQ(next, sizes.size());
    EXPECT_EQ(decoder.FramesDecoded(), sizes.size());
    decoder.Release();
    EXPECT_EQ(decoder.Capacity(), 0u);
  }
  // A started frame is kept through Release().
  net::FrameDecoder decoder;
  decoder.Feed(Bytes(stream.begin(), stream.begin() + 5));
  decoder.Release();
  EXPECT_TRUE(decoder.HasPartialFrame());
  EXPECT_GT(decoder.Capacity(), 0u);
}

TEST(FrameDecoder, RejectsBadHeadersAsSoonAsTheyAreKnown) {
  struct Case {
    const char* name;
    Bytes bytes;
    const char* reason;
  };
  const std::vector<Case> cases = {
      // Only the length is in: the verdict must not wait for 65 537 bytes that never come.
      {"length one over the maximum", {0x00, 0x01, 0x00, 0x01}, "exceeds the maximum"},
      {"huge length", {0xFF, 0xFF, 0xFF, 0xFF}, "exceeds the maximum"},
      {"length shorter than the header", {0, 0, 0, 2, 0, 0}, "shorter than the frame header"},
      {"unknown flags", {0, 0, 0, 3, 7}, "unknown frame flags 7"},
  };
  for (const auto& c : cases) {
    net::FrameDecoder decoder;
    decoder.Feed(c.bytes);
    net::FrameDecoder::Frame f;
    EXPECT_EQ(decoder.Next(f), Status::Error) << c.name;
    EXPECT_NE(decoder.Error().find(c.reason), std::string::npos) << c.name << ": " << decoder.Error();
    EXPECT_FALSE(decoder.HexDumpOfFailure().empty()) << c.name;
    // Stays failed.
    decoder.Feed(Frame(0, 1, {}));
    EXPECT_EQ(decoder.Next(f), Status::Error) << c.name;
  }
}

// A connection that reads now and then takes a kept buffer instead of the heap's: the buffer one
// decoder lets go is the next one's on the same thread. One grown for a large frame is not kept,
// so a burst does not stay resident, and a buffer still holding a started frame is never shared.
TEST(FrameDecoder, ReusesLetGoBuffersOfTheFirstSizeOnly) {
  net::FrameDecoder first, second;
  const std::uint8_t* small = first.WritableSpace().data();
  first.Release();
  EXPECT_EQ(second.WritableSpace().data(), small);
  second.Release();

  net::FrameDecoder big;
  big.Feed(Frame(0, 1, Bytes(20000, 7)));
  net::FrameDecoder::Frame f;
  ASSERT_EQ(big.Next(f), Status::Frame);
  EXPECT_GT(big.Capacity(), net::FrameDecoder::ReadAhead);
  const std::uint8_t* large = big.WritableSpace().data();
  big.Release();
  EXPECT_EQ(big.Capacity(), 0u);
  net::FrameDecoder next;
  EXPECT_NE(next.WritableSpace().data(), large);
  EXPECT_EQ(next.Capacity(), net::FrameDecoder::ReadAhead);

  // A frame split between reads stays in the first buffer: its bytes move to the front.
  net::FrameDecoder split;
  Bytes stream;
  while (stream.size() + 107 <= net::FrameDecoder::ReadAhead - 40) {
    const Bytes f = Frame(0, 3, Bytes(100, 9));
    stream.insert(stream.end(), f.begin(), f.end());
  }
  split.Feed(stream);
  const Bytes last = Frame(0, 4, Bytes(60, 8));
  split.Feed(std::span(last).first(30));
  while (split.Next(f) == Status::Frame) {
  }
  split.Feed(std::span(last).subspan(30));
  ASSERT_EQ(split.Next(f), Status::Frame);
  EXPECT_EQ(f.tag, 4);
  EXPECT_EQ(f.payload.size(), 60u);
  EXPECT_EQ(split.Capacity(), net::FrameDecoder::ReadAhead);

  // A partial frame keeps its buffer; the next decoder gets another one.
  net::FrameDecoder partial;
  const Bytes frame = Frame(0, 2, {1, 2, 3});
  partial.Feed(std::span(frame).first(5));
  const std::uint8_t* held = partial.WritableSpace().data() - 5;
  partial.Release();
  net::FrameDecoder other;
  EXPECT_NE(other.WritableSpace().data(), held);
  partial.Feed(std::span(frame).subspan(5));
  ASSERT_EQ(partial.Next(f), Status::Frame);
  EXPECT_EQ(Bytes(f.payload.begin(), f.payload.end()), (Bytes{1, 2, 3}));
}

TEST(FrameDecoder, ReportsAPartialFrame) {
  net::FrameDecoder decoder;
  const Bytes f = Frame(0, 9, {1, 2, 3, 4});
  decoder.Feed(std::span(f).first(6));
  net::FrameDecoder::Frame out;
  EXPECT_EQ(decoder.Next(out), Status::NeedMore);
  EXPECT_TRUE(decoder.HasPartialFrame());
  decoder.Feed(std::span(f).subspan(6));
  EXPECT_EQ(decoder.Next(out), Status::Frame);
  EXPECT_FALSE(decoder.HasPartialFrame());
}

}  // namespace
