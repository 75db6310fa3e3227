#include "net/frame_decoder.hpp"

#include <algorithm>
#include <cstring>

#include "net/framing.hpp"

namespace net {
namespace {

// Room for one largest frame and a read of the next one behind it.
constexpr std::size_t kBufferSize = 2 * (Framing::LengthSize + Framing::MaxFrameLength);

}  // namespace

FrameDecoder::FrameDecoder() : buffer_(kBufferSize) {}

void FrameDecoder::Compact() {
  if (begin_ == 0) return;
  if (end_ > begin_) std::memmove(buffer_.data(), buffer_.data() + begin_, end_ - begin_);
  end_ -= begin_;
  begin_ = 0;
}

std::span<std::uint8_t> FrameDecoder::WritableSpace() {
  // Compacting only when the tail is short keeps copies rare.
  if (buffer_.size() - end_ < Framing::LengthSize + Framing::MaxFrameLength) Compact();
  return std::span<std::uint8_t>(buffer_).subspan(end_);
}

void FrameDecoder::Commit(std::size_t bytes) { end_ = std::min(buffer_.size(), end_ + bytes); }

void FrameDecoder::Feed(std::span<const std::uint8_t> bytes) {
  while (!bytes.empty()) {
    auto space = WritableSpace();
    const std::size_t n = std::min(space.size(), bytes.size());
    std::memcpy(space.data(), bytes.data(), n);
    Commit(n);
    bytes = bytes.subspan(n);
    if (n == 0) break;
  }
}

void FrameDecoder::Fail(std::string reason) {
  error_ = std::move(reason);
  static const char* hex = "0123456789abcdef";
  const std::size_t n = std::min<std::size_t>(end_ - begin_, 32);
  for (std::size_t i = 0; i < n; ++i) {
    if (i) failureDump_.push_back(' ');
    failureDump_.push_back(hex[buffer_[begin_ + i] >> 4]);
    failureDump_.push_back(hex[buffer_[begin_ + i] & 0xF]);
  }
}

FrameDecoder::Status FrameDecoder::Next(Frame& frame) {
  if (Failed()) return Status::Error;
  const std::size_t available = end_ - begin_;
  if (available < Framing::LengthSize) return Status::NeedMore;
  const std::uint8_t* p = buffer_.data() + begin_;
  const std::uint32_t length = (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) |
                               (std::uint32_t{p[2]} << 8) | std::uint32_t{p[3]};
  if (length > Framing::MaxFrameLength) {
    Fail("frame length " + std::to_string(length) + " exceeds the maximum of " +
         std::to_string(Framing::MaxFrameLength));
    return Status::Error;
  }
  if (length < Framing::HeaderSize) {
    Fail("frame length " + std::to_string(length) + " is shorter than the frame header");
    return Status::Error;
  }
  if (available >= Framing::LengthSize + 1) {
    const std::uint8_t flags = p[4];
    if (flags != Framing::GameMessage && flags != Framing::Control) {
      Fail("unknown frame flags " + std::to_string(flags));
      return Status::Error;
    }
  }
  if (available < Framing::LengthSize + length) return Status::NeedMore;
  frame.flags = p[4];
  frame.tag = static_cast<std::uint16_t>((p[5] << 8) | p[6]);
  frame.payload = std::span<const std::uint8_t>(p + Framing::LengthSize + Framing::HeaderSize,
                                                length - Framing::HeaderSize);
  begin_ += Framing::LengthSize + length;
  if (begin_ == end_) begin_ = end_ = 0;
  ++framesDecoded_;
  return Status::Frame;
}

}  // namespace net
