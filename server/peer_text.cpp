/*
 * Turns untrusted bytes into one printable line. PeerText() walks the input character by
 * character: ASCII is handled directly, while other bytes go through Sequence(), which validates
 * and decodes them, and then Escaped(), which picks the code points that must not appear raw.
 */
#include "server/peer_text.hpp"

#include <cstdio>

namespace server {
namespace {

// Length of the well-formed UTF-8 sequence at `i` and its code point; 0 when malformed.
std::size_t Sequence(std::string_view text, std::size_t i, char32_t& c) {
  const auto b0 = static_cast<unsigned char>(text[i]);
  std::size_t length = 0;
  if ((b0 & 0xE0) == 0xC0) length = 2, c = b0 & 0x1F;
  else if ((b0 & 0xF0) == 0xE0) length = 3, c = b0 & 0x0F;
  else if ((b0 & 0xF8) == 0xF0) length = 4, c = b0 & 0x07;
  else return 0;
  if (i + length > text.size()) return 0;
  for (std::size_t k = 1; k < length; ++k) {
    const auto b = static_cast<unsigned char>(text[i + k]);
    if ((b & 0xC0) != 0x80) return 0;
    // Each follower adds six bits: E2 80 AE gives 2, then 0x80, then 0x202E.
    c = (c << 6) | (b & 0x3F);
  }
  // Smallest code point that needs each length, indexed by length. It rejects overlong forms: C0
  // AF decodes to 0x2F, below 0x80.
  static constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
  if (c < kSmallest[length] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return 0;
  return length;
}

bool Escaped(char32_t c) {
  return (c >= 0x80 && c <= 0x9F) || c == 0x061C || (c >= 0x200E && c <= 0x200F) || (c >= 0x2028 && c <= 0x202E) ||
         (c >= 0x2066 && c <= 0x2069) || c == 0xFEFF;
}

}  // namespace

std::string PeerText(std::string_view text, std::size_t maxChars) {
  std::string out;
  out.reserve(std::min(text.size(), maxChars * 2) + 16);
  std::size_t chars = 0, i = 0;
  char escape[16];
  // The limit counts input characters, not output: an escape of several characters uses up one.
  for (; i < text.size() && chars < maxChars; ++chars) {
    const auto b = static_cast<unsigned char>(text[i]);
    if (b < 0x80) {
      switch (b) {
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        default:
          if (b < 0x20 || b == 0x7F) {
            std::snprintf(escape, sizeof escape, "\\x%02x", b);
            out += escape;
          } else {
            out += static_cast<char>(b);
          }
      }
      ++i;
      continue;
    }
    char32_t c = 0;
    const std::size_t length = Sequence(text, i, c);
    // Only one byte is consumed, so decoding resumes at the next byte and a valid character after
    // a broken one survives.
    if (length == 0) {
      std::snprintf(escape, sizeof escape, "\\x%02x", b);
      out += escape;
      ++i;
    } else if (Escaped(c)) {
      std::snprintf(escape, sizeof escape, "\\u{%04x}", static_cast<unsigned>(c));
      out += escape;
      i += length;
    } else {
      out.append(text.substr(i, length));
      i += length;
    }
  }
  // Input left over means the limit cut it; text of exactly maxChars characters gets no note.
  if (i < text.size()) out += "... (" + std::to_string(text.size()) + " bytes in all)";
  return out;
}

}  // namespace server
