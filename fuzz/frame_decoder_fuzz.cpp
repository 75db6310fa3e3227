// The frame decoder over a byte stream that arrives in pieces: the first byte sets the size of
// the reads, the rest is the stream. Whatever the split, the frames and the outcome must be those
// of the whole stream decoded at once, and every frame must be one the framing allows.
#include <algorithm>
#include <cstdint>
#include <span>
#include <vector>

#include "fuzz/fuzz_check.hpp"
#include "net/frame_decoder.hpp"
#include "net/framing.hpp"

namespace {

struct Outcome {
  std::vector<std::vector<std::uint8_t>> frames;  // flags, tag and payload of each frame
  bool failed = false;
};

void Drain(net::FrameDecoder& decoder, Outcome& out) {
  net::FrameDecoder::Frame frame;
  for (;;) {
    const auto status = decoder.Next(frame);
    if (status == net::FrameDecoder::Status::NeedMore) return;
    if (status == net::FrameDecoder::Status::Error) {
      FUZZ_CHECK(decoder.Failed() && !decoder.Error().empty());
      out.failed = true;
      return;
    }
    FUZZ_CHECK(frame.payload.size() <= net::Framing::MaxPayload);
    FUZZ_CHECK(frame.flags == net::Framing::GameMessage || frame.flags == net::Framing::Control);
    std::vector<std::uint8_t> bytes{frame.flags, static_cast<std::uint8_t>(frame.tag >> 8),
                                    static_cast<std::uint8_t>(frame.tag)};
    bytes.insert(bytes.end(), frame.payload.begin(), frame.payload.end());
    out.frames.push_back(std::move(bytes));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::size_t piece = 1 + data[0] % 64;
  std::span<const std::uint8_t> stream(data + 1, size - 1);

  Outcome whole;
  {
    net::FrameDecoder decoder;
    decoder.Feed(stream);
    Drain(decoder, whole);
  }

  // Read in place, as a session does, a piece at a time; the buffer is let go whenever it is empty.
  Outcome pieces;
  net::FrameDecoder decoder;
  std::size_t at = 0;
  while (at < stream.size() && !pieces.failed) {
    auto space = decoder.WritableSpace();
    FUZZ_CHECK(!space.empty());
    const std::size_t n = std::min({piece, space.size(), stream.size() - at});
    std::copy_n(stream.data() + at, n, space.data());
    decoder.Commit(n);
    at += n;
    Drain(decoder, pieces);
    if (!decoder.HasPartialFrame()) decoder.Release();
  }
  FUZZ_CHECK(pieces.failed == whole.failed);
  FUZZ_CHECK(pieces.frames == whole.frames);
  FUZZ_CHECK(decoder.Capacity() <=
             net::Framing::LengthSize + net::Framing::MaxFrameLength + 2 * net::FrameDecoder::ReadAhead);

  // Frames re-encoded are the bytes they came from.
  if (!whole.failed) {
    std::vector<std::uint8_t> again;
    for (const auto& f : whole.frames)
      net::Framing::Append(again, f[0], static_cast<std::uint16_t>((f[1] << 8) | f[2]),
                           std::span<const std::uint8_t>(f).subspan(3));
    FUZZ_CHECK(again.size() <= stream.size());
    FUZZ_CHECK(std::equal(again.begin(), again.end(), stream.begin()));
  }
  return 0;
}
