/*
 * Both functions copy the bytes into the message's own vector, so the writer or source buffer can
 * be reused afterwards.
 */
#include "net/message.hpp"

#include "net/message_writer.hpp"

namespace net {

Message Message::Create(std::uint16_t tag, const MessageWriter& writer) {
  auto data = writer.Data();
  return Message(tag, std::vector<std::uint8_t>(data.begin(), data.end()));
}

void Message::Assign(std::uint16_t tag, std::span<const std::uint8_t> payload) {
  tag_ = tag;
  payload_.assign(payload.begin(), payload.end());
}

}  // namespace net
