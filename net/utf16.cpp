/*
 * Converts text between UTF-8 and UTF-16 in both directions. Going to UTF-16, ForEachUnit pulls
 * code points from NextCodePoint and hands 16-bit units to a callback, so appending, counting and
 * building a string share one decoder and agree on malformed input. Coming back, DecodeUnits reads
 * units through an accessor, joins surrogate pairs and writes bytes with AppendUtf8. Pure ASCII
 * takes a shorter path with the same result in the little-endian functions.
 */
#include "net/utf16.hpp"

namespace net {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Decodes one code point from `s` at `i` and advances `i`; malformed sequences yield U+FFFD and
// consume one byte, so decoding always makes progress.
char32_t NextCodePoint(std::string_view s, std::size_t& i) {
  const auto b0 = static_cast<unsigned char>(s[i]);
  if (b0 < 0x80) {
    ++i;
    return b0;
  }
  int extra = 0;
  char32_t cp = 0;
  // Smallest code point that needs this many bytes. A lower result is an overlong form and is
  // rejected below: C0 80 decodes to 0, which is less than 0x80.
  char32_t min = 0;
  if ((b0 & 0xE0) == 0xC0) {
    extra = 1, cp = b0 & 0x1F, min = 0x80;
  } else if ((b0 & 0xF0) == 0xE0) {
    extra = 2, cp = b0 & 0x0F, min = 0x800;
  } else if ((b0 & 0xF8) == 0xF0) {
    extra = 3, cp = b0 & 0x07, min = 0x10000;
  } else {
    ++i;
    return kReplacement;
  }
  if (i + static_cast<std::size_t>(extra) >= s.size()) {  // sequence cut short
    ++i;
    return kReplacement;
  }
  for (int k = 1; k <= extra; ++k) {
    const auto b = static_cast<unsigned char>(s[i + k]);
    if ((b & 0xC0) != 0x80) {
      // Only the lead byte is consumed, so the byte that broke the sequence is decoded afresh: E2
      // 41 42 gives U+FFFD, then A and B.
      ++i;
      return kReplacement;
    }
    cp = (cp << 6) | (b & 0x3F);
  }
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
    ++i;
    return kReplacement;
  }
  i += static_cast<std::size_t>(extra) + 1;
  return cp;
}

template <class Emit>
void ForEachUnit(std::string_view utf8, Emit emit) {
  std::size_t i = 0;
  while (i < utf8.size()) {
    const char32_t cp = NextCodePoint(utf8, i);
    if (cp >= 0x10000) {
      // U+1F600 leaves v = 0xF600, whose upper and lower ten bits give the pair D83D DE00.
      const char32_t v = cp - 0x10000;
      emit(static_cast<char16_t>(0xD800 + (v >> 10)));
      emit(static_cast<char16_t>(0xDC00 + (v & 0x3FF)));
    } else {
      emit(static_cast<char16_t>(cp));
    }
  }
}

void AppendUtf8(char32_t cp, std::string& out) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

template <class UnitAt>
std::string DecodeUnits(std::size_t count, UnitAt unitAt) {
  std::string out;
  // Each unit yields at least one byte, so count is a lower bound; other than ASCII text may still
  // grow the string.
  out.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    const char16_t u = unitAt(i);
    // A high surrogate pairs only with a low one right after it. Otherwise it becomes U+FFFD below
    // and the next unit is judged on its own.
    if (u >= 0xD800 && u <= 0xDBFF && i + 1 < count) {
      const char16_t low = unitAt(i + 1);
      if (low >= 0xDC00 && low <= 0xDFFF) {
        AppendUtf8(0x10000 + ((static_cast<char32_t>(u) - 0xD800) << 10) + (low - 0xDC00), out);
        ++i;
        continue;
      }
    }
    AppendUtf8((u >= 0xD800 && u <= 0xDFFF) ? kReplacement : u, out);
  }
  return out;
}

bool IsAscii(std::string_view s) {
  for (unsigned char c : s) {
    if (c >= 0x80) return false;
  }
  return true;
}

}  // namespace

void Utf16::AppendUtf16Le(std::string_view utf8, std::vector<std::uint8_t>& out) {
  if (IsAscii(utf8)) {  // the common case: names, ids, markers
    const std::size_t at = out.size();
    out.resize(at + 2 * utf8.size());
    for (std::size_t i = 0; i < utf8.size(); ++i) {
      out[at + 2 * i] = static_cast<std::uint8_t>(utf8[i]);
      out[at + 2 * i + 1] = 0;
    }
    return;
  }
  ForEachUnit(utf8, [&out](char16_t u) {
    out.push_back(static_cast<std::uint8_t>(u & 0xFF));
    out.push_back(static_cast<std::uint8_t>(u >> 8));
  });
}

std::size_t Utf16::Utf16LeSize(std::string_view utf8) {
  if (IsAscii(utf8)) return 2 * utf8.size();
  std::size_t n = 0;
  ForEachUnit(utf8, [&n](char16_t) { n += 2; });
  return n;
}

std::string Utf16::Utf16LeToUtf8(std::span<const std::uint8_t> bytes) {
  // An odd length rules out the short path, which also keeps bytes[i + 1] in range.
  bool ascii = bytes.size() % 2 == 0;
  for (std::size_t i = 0; ascii && i < bytes.size(); i += 2) ascii = bytes[i] < 0x80 && bytes[i + 1] == 0;
  if (ascii) {
    std::string out(bytes.size() / 2, '\0');
    for (std::size_t i = 0; i < out.size(); ++i) out[i] = static_cast<char>(bytes[2 * i]);
    return out;
  }
  std::string out = DecodeUnits(bytes.size() / 2, [&bytes](std::size_t i) {
    return static_cast<char16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
  });
  // The halved count left out the odd last byte, so it is accounted for here.
  if (bytes.size() % 2 != 0) AppendUtf8(kReplacement, out);
  return out;
}

std::u16string Utf16::Utf8ToUtf16(std::string_view utf8) {
  std::u16string out;
  ForEachUnit(utf8, [&out](char16_t u) { out.push_back(u); });
  return out;
}

std::string Utf16::Utf16ToUtf8(std::u16string_view text) {
  return DecodeUnits(text.size(), [&text](std::size_t i) { return text[i]; });
}

}  // namespace net
