/*
 * Appends encoded values to one growing buffer and returns the writer so that calls chain. Numbers
 * pass through AppendBigEndian, while byte blocks, strings and string arrays first get an int32
 * count from WriteCount. Nothing in the buffer tells where a value starts or what type it has, so
 * the reading side must repeat the same sequence.
 */
#include "net/message_writer.hpp"

#include <bit>
#include <limits>
#include <stdexcept>

#include "net/utf16.hpp"

namespace net {
namespace {

// Emits the highest byte first: a uint16 of 258 gives 1 at shift 8, then 2 at shift 0. The shift
// is a signed int so that it can drop below zero and end the loop.
template <class T>
void AppendBigEndian(std::vector<std::uint8_t>& out, T value) {
  using U = std::make_unsigned_t<T>;
  const auto v = static_cast<U>(value);
  for (int shift = (sizeof(U) - 1) * 8; shift >= 0; shift -= 8) {
    out.push_back(static_cast<std::uint8_t>(v >> shift));
  }
}

}  // namespace

void MessageWriter::WriteCount(std::size_t count) {
  // Throws before appending the count; a larger value would turn negative in the cast, and
  // MessageReader rejects negative counts.
  if (count > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) {
    throw std::length_error("MessageWriter: a count must fit in an int32");
  }
  AppendBigEndian(buffer_, static_cast<std::int32_t>(count));
}

MessageWriter& MessageWriter::WriteByte(std::uint8_t value) {
  buffer_.push_back(value);
  return *this;
}

MessageWriter& MessageWriter::WriteBool(bool value) {
  buffer_.push_back(value ? 1 : 0);
  return *this;
}

MessageWriter& MessageWriter::WriteUInt16(std::uint16_t value) {
  AppendBigEndian(buffer_, value);
  return *this;
}

MessageWriter& MessageWriter::WriteInt32(std::int32_t value) {
  AppendBigEndian(buffer_, value);
  return *this;
}

MessageWriter& MessageWriter::WriteUInt32(std::uint32_t value) {
  AppendBigEndian(buffer_, value);
  return *this;
}

MessageWriter& MessageWriter::WriteInt64(std::int64_t value) {
  AppendBigEndian(buffer_, value);
  return *this;
}

MessageWriter& MessageWriter::WriteSingle(float value) {
  AppendBigEndian(buffer_, std::bit_cast<std::uint32_t>(value));
  return *this;
}

MessageWriter& MessageWriter::WriteBytes(std::span<const std::uint8_t> bytes) {
  WriteCount(bytes.size());
  buffer_.insert(buffer_.end(), bytes.begin(), bytes.end());
  return *this;
}

MessageWriter& MessageWriter::WriteString(std::string_view text) {
  // The count precedes the text, so the converted size is worked out first. It must equal the
  // bytes AppendUtf16Le adds, or later reads start at the wrong place.
  WriteCount(Utf16::Utf16LeSize(text));
  Utf16::AppendUtf16Le(text, buffer_);
  return *this;
}

MessageWriter& MessageWriter::WriteString(std::u16string_view text) {
  // Counts bytes, not code units: two units give a count of 4.
  WriteCount(text.size() * 2);
  for (char16_t u : text) {
    buffer_.push_back(static_cast<std::uint8_t>(u & 0xFF));
    buffer_.push_back(static_cast<std::uint8_t>(u >> 8));
  }
  return *this;
}

MessageWriter& MessageWriter::WriteStrings(std::span<const std::string> texts) {
  // This count is the number of strings; each string then carries its own byte count. An empty
  // list is just a zero count.
  WriteCount(texts.size());
  for (const auto& t : texts) WriteString(std::string_view(t));
  return *this;
}

}  // namespace net
