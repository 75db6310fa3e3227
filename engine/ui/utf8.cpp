/*
 * Converts between UTF-8 bytes and char32_t code points. Decode skips what is not well formed
 * instead of failing, Encode picks the sequence length from the size of each value, and Length
 * counts what Decode returns, so the two agree on malformed text.
 */
#include "engine/ui/utf8.hpp"

namespace engine::utf8 {

std::u32string Decode(std::string_view s) {
  // Smallest code point allowed for each number of continuation bytes; a lower value is an
  // overlong form.
  static constexpr char32_t kMin[4] = {0, 0x80, 0x800, 0x10000};
  std::u32string out;
  out.reserve(s.size());
  size_t i = 0;
  while (i < s.size()) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) {
      out.push_back(c);
      ++i;
      continue;
    }
    int n = (c >> 5) == 0x6 ? 1 : (c >> 4) == 0xE ? 2 : (c >> 3) == 0x1E ? 3 : -1;
    if (n < 0 || i + n >= s.size()) {  // stray continuation byte or cut-off sequence
      ++i;
      continue;
    }
    // The mask keeps the payload bits of the lead byte. E2 82 AC: n is 2, the mask 0x0F leaves 2,
    // and the two continuation bytes make it 0x20AC.
    char32_t cp = c & (0x7F >> (n + 1));
    bool ok = true;
    for (int k = 1; k <= n && ok; ++k) {
      unsigned char cc = static_cast<unsigned char>(s[i + k]);
      ok = (cc & 0xC0) == 0x80;
      cp = (cp << 6) | (cc & 0x3F);
    }
    // Overlong forms, surrogates and values past U+10FFFF are not characters.
    if (!ok || cp < kMin[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
      // Step over the lead byte alone, so that a good character right behind it survives: C3 41
      // still yields 'A'.
      ++i;
      continue;
    }
    out.push_back(cp);
    i += n + 1;
  }
  return out;
}

std::string Encode(std::u32string_view t) {
  std::string out;
  out.reserve(t.size());
  for (char32_t c : t) {
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (c >> 6)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
      out.push_back(static_cast<char>(0xE0 | (c >> 12)));
      out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | (c >> 18)));
      out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
  }
  return out;
}

int Length(std::string_view text) { return static_cast<int>(Decode(text).size()); }

}  // namespace engine::utf8
