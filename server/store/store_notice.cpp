/*
 * Converts notices between servers to and from one short line of text. Text() writes the four
 * fields and Parse() takes them apart, checking ids and kind before it returns anything.
 */
#include "server/store/store_notice.hpp"

#include <algorithm>
#include <charconv>

namespace server {
namespace {

// Cuts the next space-separated field off `text`.
std::string_view Field(std::string_view& text) {
  // Without a space, substr takes the rest and `text` becomes empty.
  const auto space = text.find(' ');
  const std::string_view field = text.substr(0, space);
  text = space == std::string_view::npos ? std::string_view() : text.substr(space + 1);
  return field;
}

// Accepts positive decimal ids. The largest 64-bit value has 19 digits; a 19-digit number above it
// fails in from_chars, and trailing non-digits fail the end test.
std::optional<std::int64_t> Id(std::string_view field) {
  if (field.empty() || field.size() > 19 || field[0] == '-' || field[0] == '+') return std::nullopt;
  std::int64_t value = 0;
  auto [end, ec] = std::from_chars(field.data(), field.data() + field.size(), value);
  if (ec != std::errc() || end != field.data() + field.size() || value <= 0) return std::nullopt;
  return value;
}

}  // namespace

bool StoreNotice::ValidServerId(std::string_view id) {
  if (id.empty() || id.size() > 32) return false;
  for (char c : id) {
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z'))) return false;
  }
  return true;
}

// A sign-in of account 42 from server s1 reads "i s1 42 0". With a 32-character origin and two
// 19-digit ids the line is 74 characters, within MaxText.
std::string StoreNotice::Text() const {
  return std::string(1, static_cast<char>(kind)) + ' ' + origin + ' ' + std::to_string(first) + ' ' +
         std::to_string(second);
}

std::optional<StoreNotice> StoreNotice::Parse(std::string_view text) {
  // Four fields, one space between each, none after the last.
  if (text.size() > MaxText || std::count(text.begin(), text.end(), ' ') != 3) return std::nullopt;
  // These calls must stay in this order, as each cuts its field off the front of `text`.
  const auto kind = Field(text);
  const auto origin = Field(text);
  const auto first = Id(Field(text));
  const auto secondField = Field(text);
  if (!text.empty() || kind.size() != 1 || !ValidServerId(origin) || !first) return std::nullopt;
  StoreNotice n;
  switch (kind[0]) {
    case 'i': n.kind = Kind::SignedIn; break;
    case 'o': n.kind = Kind::SignedOut; break;
    case 'r': n.kind = Kind::FriendRequest; break;
    case 'a': n.kind = Kind::FriendAccepted; break;
    case 'p': n.kind = Kind::Pushed; break;
    default: return std::nullopt;
  }
  const bool pair = n.kind == Kind::FriendRequest || n.kind == Kind::FriendAccepted;
  if (pair || n.kind == Kind::Pushed) {
    const auto second = Id(secondField);
    // Two equal ids are refused for the friend kinds, where both are accounts. Pushed allows them,
    // since its first id names a note.
    if (!second || (pair && *second == *first)) return std::nullopt;
    n.second = *second;
  } else if (secondField != "0") {
    return std::nullopt;
  }
  n.origin = std::string(origin);
  n.first = *first;
  return n;
}

}  // namespace server
