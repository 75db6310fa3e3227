#pragma once
#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace net {

// Splits a TCP byte stream into frames without allocating per frame. Bytes are read straight into
// WritableSpace() and announced with Commit(); Next() then yields complete frames. The length is
// checked against the maximum as soon as its four bytes are in, before anything is allocated or
// waited for. The buffer grows as a frame needs it (a small read-ahead when no frame has started,
// room for the whole frame once its length is known) and can be let go while nothing is buffered,
// so an idle connection holds none. Buffers of the first size go back to a few kept per thread and
// the next decoder to read takes one of those; larger ones are freed when let go. After an error the decoder stays
// failed; the connection must be closed.
class FrameDecoder {
 public:
  struct Frame {
    std::uint8_t flags = 0;
    std::uint16_t tag = 0;
    std::span<const std::uint8_t> payload;  // valid until the next Commit(), WritableSpace() or Release()
  };
  enum class Status { Frame, NeedMore, Error };

  // Bytes a read may bring beyond the frame that has started.
  static constexpr std::size_t ReadAhead = 4096;

  FrameDecoder();
  ~FrameDecoder();
  FrameDecoder(const FrameDecoder&) = delete;
  FrameDecoder& operator=(const FrameDecoder&) = delete;

  std::span<std::uint8_t> WritableSpace();
  void Commit(std::size_t bytes);
  // Copies `bytes` in (for tests and callers that do not read in place).
  void Feed(std::span<const std::uint8_t> bytes);

  Status Next(Frame& frame);
  // Bytes of an unfinished frame are buffered.
  bool HasPartialFrame() const { return end_ > begin_; }
  // Lets the buffer go when it holds nothing; the next WritableSpace() takes one again.
  void Release();
  // Bytes allocated for the buffer.
  std::size_t Capacity() const { return capacity_; }
  // Frames Next() has yielded so far.
  std::uint64_t FramesDecoded() const { return framesDecoded_; }
  bool Failed() const { return !error_.empty(); }
  const std::string& Error() const { return error_; }
  // The first buffered bytes of the frame that failed, for the log.
  std::string HexDumpOfFailure() const { return failureDump_; }

 private:
  void MakeRoom(std::size_t tailBytes);
  // Gives the buffer up, whatever it holds.
  void LetGo();
  void Fail(std::string reason);

  std::unique_ptr<std::uint8_t[]> buffer_;
  std::size_t capacity_ = 0;
  std::size_t begin_ = 0;
  std::size_t end_ = 0;
  std::uint64_t framesDecoded_ = 0;
  std::string error_;
  std::string failureDump_;
};

}  // namespace net
