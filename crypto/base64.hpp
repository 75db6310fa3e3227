#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace crypto {

// Standard base64 (RFC 4648, with padding) as the XML key form and the password hashes use it.
struct Base64 {
  static std::string Encode(std::span<const std::uint8_t> bytes);
  // Whitespace is skipped; anything else that is not base64, or bad padding, gives nullopt.
  static std::optional<std::vector<std::uint8_t>> Decode(std::string_view text);
};

}  // namespace crypto
