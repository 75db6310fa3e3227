#pragma once
#include <cstdint>
#include <span>
#include <vector>

#include "net/message_reader.hpp"

namespace net {

class MessageWriter;

// One tagged message: a 16-bit tag and a payload of zero or more bytes.
class Message {
 public:
  Message() = default;
  Message(std::uint16_t tag, std::vector<std::uint8_t> payload) : tag_(tag), payload_(std::move(payload)) {}

  static Message Create(std::uint16_t tag, const MessageWriter& writer);
  static Message Create(std::uint16_t tag) { return Message(tag, {}); }

  std::uint16_t Tag() const { return tag_; }
  std::span<const std::uint8_t> Payload() const { return payload_; }
  std::size_t DataLength() const { return payload_.size(); }
  // Bytes held for the payload (refilled messages keep their storage).
  std::size_t Capacity() const { return payload_.capacity(); }
  // A reader over the payload; the message must outlive it.
  MessageReader GetReader() const { return MessageReader(payload_); }

  // Replaces tag and payload and keeps the storage (pooled messages are refilled this way).
  void Assign(std::uint16_t tag, std::span<const std::uint8_t> payload);
  void Clear() {
    tag_ = 0;
    payload_.clear();
  }

 private:
  std::uint16_t tag_ = 0;
  std::vector<std::uint8_t> payload_;
};

}  // namespace net
