#include "net/frame_decoder.hpp"

#include <algorithm>
#include <cstring>

#include "net/framing.hpp"

namespace net {
namespace {

constexpr std::size_t kLargestFrame = Framing::LengthSize + Framing::MaxFrameLength;

// Buffers of the first size (ReadAhead) that decoders on this thread let go, for the next one
// that reads: a connection waiting for input holds none, and one that reads now and then does not
// ask the heap each time. Larger buffers (a burst, a big frame) are freed when let go.
class SpareBuffers {
 public:
  static constexpr std::size_t kKept = 16;
  SpareBuffers() = default;
  SpareBuffers(const SpareBuffers&) = delete;
  SpareBuffers& operator=(const SpareBuffers&) = delete;
  // A decoder that outlives the thread's spares (one destroyed at the thread's very end) frees its
  // buffer itself.
  ~SpareBuffers() {
    for (std::size_t i = 0; i < count_; ++i) delete[] spare_[i];
    count_ = 0;
    closed_ = true;
  }
  std::unique_ptr<std::uint8_t[]> Take() {
    if (count_ == 0 || closed_) return std::make_unique_for_overwrite<std::uint8_t[]>(FrameDecoder::ReadAhead);
    return std::unique_ptr<std::uint8_t[]>(spare_[--count_]);
  }
  void Give(std::unique_ptr<std::uint8_t[]> buffer) {
    if (count_ < kKept && !closed_) spare_[count_++] = buffer.release();
  }

 private:
  std::uint8_t* spare_[kKept] = {};
  std::size_t count_ = 0;
  bool closed_ = false;
};

SpareBuffers& Spares() {
  thread_local SpareBuffers spares;
  return spares;
}

std::uint32_t LengthAt(const std::uint8_t* p) {
  return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | std::uint32_t{p[3]};
}

}  // namespace

FrameDecoder::FrameDecoder() = default;
FrameDecoder::~FrameDecoder() { LetGo(); }

void FrameDecoder::LetGo() {
  if (capacity_ == ReadAhead) Spares().Give(std::move(buffer_));
  buffer_.reset();
  capacity_ = begin_ = end_ = 0;
}

void FrameDecoder::Release() {
  if (end_ != begin_) return;
  LetGo();
}

// Makes sure `tailBytes` can be written after end_: moves the buffered bytes to the front when
// that is enough, else moves them into a larger buffer (not zero-filled: reads overwrite it).
void FrameDecoder::MakeRoom(std::size_t tailBytes) {
  if (capacity_ - end_ >= tailBytes) return;
  const std::size_t held = end_ - begin_;
  if (capacity_ - held >= tailBytes) {
    if (held) std::memmove(buffer_.get(), buffer_.get() + begin_, held);
  } else if (capacity_ == 0 && tailBytes <= ReadAhead) {
    buffer_ = Spares().Take();
    capacity_ = ReadAhead;
  } else {
    const std::size_t size = std::max(held + tailBytes, std::min(2 * capacity_, kLargestFrame + ReadAhead));
    auto bigger = std::make_unique_for_overwrite<std::uint8_t[]>(size);
    if (held) std::memcpy(bigger.get(), buffer_.get() + begin_, held);
    LetGo();
    buffer_ = std::move(bigger);
    capacity_ = size;
  }
  begin_ = 0;
  end_ = held;
}

std::span<std::uint8_t> FrameDecoder::WritableSpace() {
  const std::size_t held = end_ - begin_;
  // What must fit for the next frame to complete: its length field, then the whole of it once the
  // length is known (and was checked by Next).
  std::size_t need = std::max(held + 1, Framing::LengthSize);
  if (held >= Framing::LengthSize) {
    need = std::max(
        need, Framing::LengthSize + std::min<std::size_t>(LengthAt(buffer_.get() + begin_), Framing::MaxFrameLength));
  }
  if (capacity_ >= need && capacity_ > held) {
    // The buffer takes the frame under way: the bytes held move to its front and the read goes
    // into the rest, so a frame split between reads costs no larger buffer.
    if (begin_ > 0) {
      std::memmove(buffer_.get(), buffer_.get() + begin_, held);
      begin_ = 0;
      end_ = held;
    }
  } else {
    MakeRoom(std::max(need, held + ReadAhead) - held);
  }
  return {buffer_.get() + end_, capacity_ - end_};
}

void FrameDecoder::Commit(std::size_t bytes) { end_ = std::min(capacity_, end_ + bytes); }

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
  const std::uint8_t* p = buffer_.get() + begin_;
  const std::uint32_t length = LengthAt(p);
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
  frame.payload =
      std::span<const std::uint8_t>(p + Framing::LengthSize + Framing::HeaderSize, length - Framing::HeaderSize);
  begin_ += Framing::LengthSize + length;
  if (begin_ == end_) begin_ = end_ = 0;
  ++framesDecoded_;
  return Status::Frame;
}

}  // namespace net
