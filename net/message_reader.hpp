#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace net {

class Message;

// Reads a payload in the encodings of MessageWriter. A read past the end throws net::ReadError
// ("Length parameter exceeded bounds" for a missing count, "Elements exceeded bounds" for a count
// larger than what remains, end of data for fixed-size values) and leaves the position unchanged.
// The reader only views the bytes: the message must outlive it.
class MessageReader {
 public:
  MessageReader() = default;
  explicit MessageReader(std::span<const std::uint8_t> data) : data_(data) {}
  explicit MessageReader(const Message& message);

  std::uint8_t ReadByte();
  // Only the byte 1 reads as true.
  bool ReadBool();
  std::uint16_t ReadUInt16();
  std::int32_t ReadInt32();
  std::uint32_t ReadUInt32();
  std::int64_t ReadInt64();
  float ReadSingle();
  std::vector<std::uint8_t> ReadBytes();
  // Returns UTF-8.
  std::string ReadString();
  std::u16string ReadU16String();
  std::vector<std::string> ReadStrings();

  // Number of payload bytes.
  std::size_t Length() const { return data_.size(); }
  // Bytes read so far.
  std::size_t Position() const { return position_; }
  std::size_t Remaining() const { return data_.size() - position_; }

  void Reset(std::span<const std::uint8_t> data) {
    data_ = data;
    position_ = 0;
  }

 private:
  template <class T>
  T ReadBigEndian();
  // Reads an int32 count and checks that `count * unitSize` bytes remain; returns the count.
  std::size_t ReadCount(std::size_t unitSize);
  std::span<const std::uint8_t> ReadSpan(std::size_t unitSize);

  std::span<const std::uint8_t> data_;
  std::size_t position_ = 0;
};

}  // namespace net
