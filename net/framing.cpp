#include "net/framing.hpp"

#include <algorithm>
#include <stdexcept>

namespace net {

void Framing::Append(std::vector<std::uint8_t>& out, std::uint8_t flags, std::uint16_t tag,
                     std::span<const std::uint8_t> payload) {
  if (payload.size() > MaxPayload) {
    throw std::length_error("Payload of " + std::to_string(payload.size()) + " bytes exceeds the largest frame (" +
                            std::to_string(MaxPayload) + " bytes)");
  }
  const auto length = static_cast<std::uint32_t>(HeaderSize + payload.size());
  // Grown by half at least: frames appended one by one to a buffer being filled (a session's
  // outbound bytes while a write is in flight) must not reallocate it each time.
  const std::size_t needed = out.size() + LengthSize + length;
  if (needed > out.capacity()) out.reserve(std::max(needed, out.capacity() + out.capacity() / 2));
  out.push_back(static_cast<std::uint8_t>(length >> 24));
  out.push_back(static_cast<std::uint8_t>(length >> 16));
  out.push_back(static_cast<std::uint8_t>(length >> 8));
  out.push_back(static_cast<std::uint8_t>(length));
  out.push_back(flags);
  out.push_back(static_cast<std::uint8_t>(tag >> 8));
  out.push_back(static_cast<std::uint8_t>(tag));
  out.insert(out.end(), payload.begin(), payload.end());
}

}  // namespace net
