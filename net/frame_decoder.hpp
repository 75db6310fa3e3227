#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace net {

// Splits a TCP byte stream into frames without allocating per frame. Bytes are read straight into
// WritableSpace() and announced with Commit(); Next() then yields complete frames. The length is
// checked against the maximum as soon as its four bytes are in, before anything is allocated or
// waited for. After an error the decoder stays failed; the connection must be closed.
class FrameDecoder {
 public:
  struct Frame {
    std::uint8_t flags = 0;
    std::uint16_t tag = 0;
    std::span<const std::uint8_t> payload;  // valid until the next Commit() or WritableSpace()
  };
  enum class Status { Frame, NeedMore, Error };

  FrameDecoder();

  std::span<std::uint8_t> WritableSpace();
  void Commit(std::size_t bytes);
  // Copies `bytes` in (for tests and callers that do not read in place).
  void Feed(std::span<const std::uint8_t> bytes);

  Status Next(Frame& frame);
  // Bytes of an unfinished frame are buffered.
  bool HasPartialFrame() const { return end_ > begin_; }
  // Frames Next() has yielded so far.
  std::uint64_t FramesDecoded() const { return framesDecoded_; }
  bool Failed() const { return !error_.empty(); }
  const std::string& Error() const { return error_; }
  // The first buffered bytes of the frame that failed, for the log.
  std::string HexDumpOfFailure() const { return failureDump_; }

 private:
  void Compact();
  void Fail(std::string reason);

  std::vector<std::uint8_t> buffer_;
  std::size_t begin_ = 0;
  std::size_t end_ = 0;
  std::uint64_t framesDecoded_ = 0;
  std::string error_;
  std::string failureDump_;
};

}  // namespace net
