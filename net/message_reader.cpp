/*
 * Decodes a payload front to back through one cursor, position_. Fixed-size values go through
 * ReadBigEndian, counted ones through ReadCount and ReadSpan, and both compare the size with what
 * remains before the cursor moves past the data. Calls must follow the order in which the values
 * were written, since the bytes carry no type marks.
 */
#include "net/message_reader.hpp"

#include <bit>

#include "net/message.hpp"
#include "net/read_error.hpp"
#include "net/utf16.hpp"

namespace net {

MessageReader::MessageReader(const Message& message) : data_(message.Payload()) {}

// Shifts bytes in from the most significant: 01 02 gives (1 << 8) | 2 = 258. The value builds up
// unsigned, and a signed T gets its sign in the final cast.
template <class T>
T MessageReader::ReadBigEndian() {
  if (Remaining() < sizeof(T)) throw ReadError(ReadError::Kind::EndOfData);
  std::make_unsigned_t<T> v = 0;
  for (std::size_t i = 0; i < sizeof(T); ++i) v = static_cast<decltype(v)>((v << 8) | data_[position_ + i]);
  position_ += sizeof(T);
  return static_cast<T>(v);
}

std::uint8_t MessageReader::ReadByte() { return ReadBigEndian<std::uint8_t>(); }
bool MessageReader::ReadBool() { return ReadBigEndian<std::uint8_t>() == 1; }
std::uint16_t MessageReader::ReadUInt16() { return ReadBigEndian<std::uint16_t>(); }
std::int32_t MessageReader::ReadInt32() { return ReadBigEndian<std::int32_t>(); }
std::uint32_t MessageReader::ReadUInt32() { return ReadBigEndian<std::uint32_t>(); }
std::int64_t MessageReader::ReadInt64() { return ReadBigEndian<std::int64_t>(); }
float MessageReader::ReadSingle() { return std::bit_cast<float>(ReadBigEndian<std::uint32_t>()); }

std::size_t MessageReader::ReadCount(std::size_t unitSize) {
  // Checked here because ReadBigEndian would report a missing count as EndOfData instead.
  if (Remaining() < 4) throw ReadError(ReadError::Kind::LengthExceeded);
  const std::size_t start = position_;
  const std::int32_t count = ReadBigEndian<std::int32_t>();
  // A negative count can never be satisfied; it is as out of bounds as a too large one.
  if (count < 0 || static_cast<std::size_t>(count) > Remaining() / unitSize) {
    // Steps back over the four count bytes, so a rejected count is not half consumed. Dividing
    // what remains by unitSize, which must not be zero, avoids an overflowing product: with 10
    // bytes left and units of 4, a count of 2 passes and 3 fails.
    position_ = start;
    throw ReadError(ReadError::Kind::ElementsExceeded);
  }
  return static_cast<std::size_t>(count);
}

std::span<const std::uint8_t> MessageReader::ReadSpan(std::size_t unitSize) {
  const std::size_t n = ReadCount(unitSize) * unitSize;
  auto bytes = data_.subspan(position_, n);
  position_ += n;
  return bytes;
}

std::vector<std::uint8_t> MessageReader::ReadBytes() {
  auto bytes = ReadSpan(1);
  return {bytes.begin(), bytes.end()};
}

std::string MessageReader::ReadString() { return Utf16::Utf16LeToUtf8(ReadSpan(1)); }

std::u16string MessageReader::ReadU16String() {
  auto bytes = ReadSpan(1);
  std::u16string out;
  out.reserve(bytes.size() / 2);
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
    out.push_back(static_cast<char16_t>(bytes[i] | (bytes[i + 1] << 8)));
  }
  // An odd last byte is half a code unit, so three bytes give one unit and one replacement
  // character.
  if (bytes.size() % 2 != 0) out.push_back(u'\uFFFD');
  return out;
}

std::vector<std::string> MessageReader::ReadStrings() {
  const std::size_t start = position_;
  const std::size_t count = ReadCount(1);
  std::vector<std::string> out;
  // The count is at most the bytes left and each string needs four for its own count, so this
  // never reserves for more strings than could fit.
  out.reserve(count / 4);
  try {
    for (std::size_t i = 0; i < count; ++i) out.push_back(ReadString());
  } catch (...) {
    // The strings already read have moved the cursor, so ReadString's own check is not enough to
    // undo the whole array.
    position_ = start;
    throw;
  }
  return out;
}

}  // namespace net
