/*
 * Decides which names, Facebook ids and password lengths a new account may have, and which kind of
 * account a name and id denote. The checks return an empty string for acceptable input and
 * otherwise the first problem they meet, so their order picks the message. Nothing here keeps
 * state.
 */
#include "server/account_rules.hpp"

namespace server {
namespace {

// Counts code points of UTF-8 text (continuation bytes are not counted).
std::size_t CharCount(std::string_view text) {
  std::size_t n = 0;
  // A lead byte counts and its followers do not: the two bytes C3 A9 make one character.
  for (unsigned char c : text) n += (c & 0xC0) != 0x80;
  return n;
}

bool HasControlCharacters(std::string_view text) {
  // Unsigned, because as a negative signed char a UTF-8 byte from 0x80 up would compare below
  // 0x20.
  for (unsigned char c : text) {
    if (c < 0x20 || c == 0x7F) return true;
  }
  return false;
}

bool IsSpace(char c) { return c == ' ' || c == '\t'; }

}  // namespace

// Only A to Z change, so the bytes of longer UTF-8 sequences and the length stay the same.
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
  // The size test demands at least one digit, since the empty rest of a bare "Guest" would pass
  // the search. "Guest42" is a guest; "Guest4a" and "guest42" are personal.
  if (userName.size() > 5 && userName.starts_with("Guest") &&
      userName.substr(5).find_first_not_of("0123456789") == std::string_view::npos) {
    return AccountKind::Guest;
  }
  return AccountKind::Personal;
}

std::string AccountRules::CheckNewAccount(std::string_view userName, std::string_view fbId,
                                          std::string_view displayName) {
  // Has to precede the front() and back() calls below, which are undefined on an empty name.
  if (userName.empty()) return "empty user name";
  if (CharCount(userName) > MaxUserNameChars) return "user name longer than " + std::to_string(MaxUserNameChars);
  if (HasControlCharacters(userName)) return "control characters in the user name";
  if (IsSpace(userName.front()) || IsSpace(userName.back())) return "user name starts or ends with a space";
  if (CharCount(displayName) > MaxDisplayNameChars) return "display name longer than " + std::to_string(MaxDisplayNameChars);
  if (HasControlCharacters(displayName)) return "control characters in the display name";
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

// The limit is in bytes, whereas the name limits count characters.
std::string AccountRules::CheckPassword(std::size_t bytes) {
  if (bytes == 0) return "empty password";
  if (bytes > MaxPasswordBytes) return "password longer than " + std::to_string(MaxPasswordBytes) + " bytes";
  return {};
}

}  // namespace server
