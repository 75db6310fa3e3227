#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace server {

// What one server tells the others that share its PostgreSQL database: a kind and account ids,
// never text a player wrote (names are read from the store by whoever delivers the notice).
//   SignedIn / SignedOut   first = the account
//   FriendRequest          first asked second to be friends
//   FriendAccepted         first accepted second's request
//   Pushed                 the relayed notification `first` (PresenceStore::FindNote) waits for
//                          the account `second`
// `origin` is the id of the server the notice comes from (for SignedOut of a dead server's
// players: that dead server).
struct StoreNotice {
  enum class Kind : char { SignedIn = 'i', SignedOut = 'o', FriendRequest = 'r', FriendAccepted = 'a', Pushed = 'p' };

  // The largest payload a server sends or accepts.
  static constexpr std::size_t MaxText = 96;

  Kind kind = Kind::SignedIn;
  std::string origin;
  std::int64_t first = 0;
  std::int64_t second = 0;

  // "<kind> <origin> <first> <second>".
  std::string Text() const;
  // Nothing for text that is not exactly what Text() makes (unknown kind, bad id, extra bytes).
  static std::optional<StoreNotice> Parse(std::string_view text);
  // Server ids are 1-32 of [0-9a-z].
  static bool ValidServerId(std::string_view id);
};

}  // namespace server
