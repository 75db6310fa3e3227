#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace net {

// Conversions between the UTF-8 text the game uses and the UTF-16 little-endian form strings take
// on the wire. Invalid input (bad UTF-8, unpaired surrogates, an odd trailing byte) becomes U+FFFD
// instead of failing: text is data from a peer and must never stop a message from being read.
struct Utf16 {
  // Appends the UTF-16LE code units of `utf8` to `out`.
  static void AppendUtf16Le(std::string_view utf8, std::vector<std::uint8_t>& out);
  // Number of bytes AppendUtf16Le would append.
  static std::size_t Utf16LeSize(std::string_view utf8);
  static std::string Utf16LeToUtf8(std::span<const std::uint8_t> bytes);
  static std::u16string Utf8ToUtf16(std::string_view utf8);
  static std::string Utf16ToUtf8(std::u16string_view text);
};

}  // namespace net
