#pragma once
#include <cstdint>
#include <string>

#include "net/account_kind.hpp"

namespace server {

using net::AccountKind;

struct Account {
  std::int64_t id = 0;
  std::string userName;
  std::string displayName;
  AccountKind kind = AccountKind::Personal;
  std::string fbId;  // empty unless linked to Facebook
  std::string passwordHash;
  std::int64_t cash = 0;
};

// What a session knows about the account signed in on it.
struct SignedInAccount {
  std::int64_t id = 0;
  std::string userName;
  AccountKind kind = AccountKind::Personal;
  std::string fbId;
  // The name other players see (a social player's profile name); the user name when the account
  // was made without one.
  std::string displayName;
};

}  // namespace server
