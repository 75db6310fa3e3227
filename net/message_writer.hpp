#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace net {

// Builds a payload: values one after the other, multi-byte numbers big-endian, strings as an int32
// byte count followed by UTF-16LE code units. Calls chain: w.WriteString(name).WriteInt64(cash).
class MessageWriter {
 public:
  MessageWriter() = default;

  MessageWriter& WriteByte(std::uint8_t value);
  MessageWriter& WriteBool(bool value);
  MessageWriter& WriteUInt16(std::uint16_t value);
  MessageWriter& WriteInt32(std::int32_t value);
  MessageWriter& WriteUInt32(std::uint32_t value);
  MessageWriter& WriteInt64(std::int64_t value);
  MessageWriter& WriteSingle(float value);
  MessageWriter& WriteBytes(std::span<const std::uint8_t> bytes);
  // `text` is UTF-8; it travels as UTF-16LE.
  MessageWriter& WriteString(std::string_view text);
  MessageWriter& WriteString(std::u16string_view text);
  MessageWriter& WriteStrings(std::span<const std::string> texts);

  std::span<const std::uint8_t> Data() const { return buffer_; }
  std::size_t Length() const { return buffer_.size(); }
  // Empties the writer and keeps its storage, for reuse from a pool.
  void Clear() { buffer_.clear(); }

 private:
  void WriteCount(std::size_t count);
  std::vector<std::uint8_t> buffer_;
};

}  // namespace net
