#pragma once
#include <cstdint>
#include <span>
#include <vector>

namespace net {

// The frame format on TCP (docs/protocol.md): uint32 big-endian length of what follows, uint8
// flags, uint16 big-endian tag, payload.
struct Framing {
  static constexpr std::size_t LengthSize = 4;
  static constexpr std::size_t HeaderSize = 3;  // flags + tag, counted in the length
  // Largest accepted value of the length field.
  static constexpr std::uint32_t MaxFrameLength = 65536;
  static constexpr std::size_t MaxPayload = MaxFrameLength - HeaderSize;

  static constexpr std::uint8_t GameMessage = 0;
  static constexpr std::uint8_t Control = 1;

  // Control tags.
  static constexpr std::uint16_t ClientIdTag = 0;

  // Appends one frame to `out`, growing it as a vector grows. The payload must not exceed MaxPayload.
  static void Append(std::vector<std::uint8_t>& out, std::uint8_t flags, std::uint16_t tag,
                     std::span<const std::uint8_t> payload);
};

}  // namespace net
