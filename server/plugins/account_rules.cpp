#include "server/plugins/account_rules.hpp"

#include <cstdio>
#include <optional>

namespace server {
namespace {

// Counts code points of UTF-8 text (continuation bytes are not counted).
std::size_t CharCount(std::string_view text) {
  std::size_t n = 0;
  for (unsigned char c : text) n += (c & 0xC0) != 0x80;
  return n;
}

// Characters that do not show, that change the direction of the text around them, or that are
// control codes: two names that differ only in these look the same.
bool IsHiddenCharacter(char32_t c) {
  if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) return true;  // C0, DEL, C1
  switch (c) {
    case 0x00AD:  // soft hyphen
    case 0x034F:  // combining grapheme joiner
    case 0x061C:  // Arabic letter mark
    case 0x115F:
    case 0x1160:
    case 0x3164:
    case 0xFFA0:  // Hangul fillers
    case 0x17B4:
    case 0x17B5:  // Khmer inherent vowels
    case 0xFEFF:  // zero-width no-break space
      return true;
    default: break;
  }
  return (c >= 0x180B && c <= 0x180F) ||  // Mongolian variation selectors and vowel separator
         (c >= 0x200B && c <= 0x200F) ||  // zero-width space, joiners, direction marks
         (c >= 0x2028 && c <= 0x202E) ||  // line and paragraph separators, embeddings, overrides
         (c >= 0x2060 && c <= 0x206F) ||  // word joiner, invisible operators, isolates
         (c >= 0xFFF9 && c <= 0xFFFB) ||  // interlinear annotation
         (c >= 0xE0000 && c <= 0xE007F);  // tags
}

// Decodes one UTF-8 sequence at `i`; nothing for a malformed, overlong or surrogate one.
std::optional<char32_t> NextCodePoint(std::string_view text, std::size_t& i) {
  const auto b0 = static_cast<unsigned char>(text[i]);
  std::size_t length = 0;
  char32_t c = 0;
  if (b0 < 0x80) {
    ++i;
    return b0;
  }
  if ((b0 & 0xE0) == 0xC0) length = 2, c = b0 & 0x1F;
  else if ((b0 & 0xF0) == 0xE0) length = 3, c = b0 & 0x0F;
  else if ((b0 & 0xF8) == 0xF0) length = 4, c = b0 & 0x07;
  else return std::nullopt;
  if (i + length > text.size()) return std::nullopt;
  for (std::size_t k = 1; k < length; ++k) {
    const auto b = static_cast<unsigned char>(text[i + k]);
    if ((b & 0xC0) != 0x80) return std::nullopt;
    c = (c << 6) | (b & 0x3F);
  }
  static constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
  if (c < kSmallest[length] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return std::nullopt;
  i += length;
  return c;
}

bool IsSpace(char c) { return c == ' ' || c == '\t'; }

}  // namespace

std::string AccountRules::FoldCase(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

bool AccountRules::IsNoFacebookMarker(std::string_view fbId) { return fbId.empty() || FoldCase(fbId) == "notfb"; }

AccountKind AccountRules::KindOf(std::string_view userName, std::string_view fbId) {
  if (!IsNoFacebookMarker(fbId)) return AccountKind::Facebook;
  if (userName.size() > 5 && userName.starts_with("Guest") &&
      userName.substr(5).find_first_not_of("0123456789") == std::string_view::npos) {
    return AccountKind::Guest;
  }
  return AccountKind::Personal;
}

std::string AccountRules::CheckNewAccount(std::string_view userName, std::string_view fbId,
                                          std::string_view displayName) {
  if (userName.empty()) return "empty user name";
  if (CharCount(userName) > MaxUserNameChars) return "user name longer than " + std::to_string(MaxUserNameChars);
  if (auto problem = CheckCharacters(userName); !problem.empty()) return problem + " in the user name";
  if (IsSpace(userName.front()) || IsSpace(userName.back())) return "user name starts or ends with a space";
  if (CharCount(displayName) > MaxDisplayNameChars)
    return "display name longer than " + std::to_string(MaxDisplayNameChars);
  if (auto problem = CheckCharacters(displayName); !problem.empty()) return problem + " in the display name";
  if (IsNoFacebookMarker(fbId)) {
    // Names that begin with a digit are kept for Facebook-linked accounts, whose names are ids.
    if (userName.front() >= '0' && userName.front() <= '9') return "user name begins with a digit";
    return {};
  }
  if (fbId.size() > MaxFbIdChars) return "Facebook id longer than " + std::to_string(MaxFbIdChars);
  if (fbId.find_first_not_of("0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ_.-") !=
      std::string_view::npos) {
    return "Facebook id with characters other than letters, digits, '_', '.' and '-'";
  }
  if (userName != fbId) return "a Facebook-linked account's user name must be its Facebook id";
  return {};
}

std::string AccountRules::CheckCharacters(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    const auto c = NextCodePoint(text, i);
    if (!c) return "text that is not UTF-8";
    if (IsHiddenCharacter(*c)) {
      char code[16];
      std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(*c));
      return std::string("an invisible, direction-changing or control character (") + code + ")";
    }
  }
  return {};
}

std::string AccountRules::CheckPassword(std::size_t bytes) {
  if (bytes == 0) return "empty password";
  if (bytes > MaxPasswordBytes) return "password longer than " + std::to_string(MaxPasswordBytes) + " bytes";
  return {};
}

}  // namespace server
