/*
 * Makes push tokens from random bytes and looks them up again. Two maps must agree: byToken_ gives
 * a token's account and expiry, byAccount_ an account's tokens by age. Issue writes both and
 * Forget clears both; AccountOf drops an expired token when asked for it, and a sweep in Issue
 * catches the rest.
 */
#include "server/push/push_tokens.hpp"

#include <openssl/rand.h>

#include <algorithm>
#include <stdexcept>
#include <vector>

namespace server {

std::string PushTokens::Issue(std::int64_t accountId, Clock::time_point now) {
  // Sweeps before `mine` is taken below, as Forget may erase that very list. With 1500 tokens
  // left, the next sweep waits for 3000.
  if (byToken_.size() >= sweepAt_) {
    DropExpired(now);
    sweepAt_ = std::max<std::size_t>(1024, byToken_.size() * 2);
  }
  std::uint8_t random[TokenBytes];
  if (RAND_bytes(random, sizeof random) != 1) throw std::runtime_error("no random bytes for a push token");
  static const char* hex = "0123456789abcdef";
  std::string token;
  token.reserve(2 * TokenBytes);
  for (std::uint8_t b : random) {
    token += hex[b >> 4];
    token += hex[b & 0xF];
  }
  auto& mine = byAccount_[accountId];
  while (mine.size() >= PerAccount) {
    byToken_.erase(mine.front());
    mine.pop_front();
  }
  mine.push_back(token);
  byToken_[token] = {accountId, now + lifetime_};
  return token;
}

std::optional<std::int64_t> PushTokens::AccountOf(std::string_view token, Clock::time_point now) {
  const auto it = byToken_.find(std::string(token));
  if (it == byToken_.end()) return std::nullopt;
  if (it->second.expires <= now) {
    Forget(it->first);
    return std::nullopt;
  }
  return it->second.account;
}

void PushTokens::Forget(const std::string& token) {
  const auto it = byToken_.find(token);
  if (it == byToken_.end()) return;
  // A copy, since AccountOf passes a reference to the map's own key, which the erase destroys.
  const std::string key = it->first;
  const auto account = byAccount_.find(it->second.account);
  byToken_.erase(it);
  if (account == byAccount_.end()) return;
  auto& list = account->second;
  list.erase(std::remove(list.begin(), list.end(), key), list.end());
  if (list.empty()) byAccount_.erase(account);
}

void PushTokens::DropExpired(Clock::time_point now) {
  std::vector<std::string> expired;
  for (const auto& [token, entry] : byToken_) {
    if (entry.expires <= now) expired.push_back(token);
  }
  for (const auto& token : expired) Forget(token);
}

}  // namespace server
