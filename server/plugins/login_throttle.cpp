/*
 * Counts sign-in attempts in leaky buckets and refuses one that would overflow either of its two
 * buckets: the one for name and address together, or the one for the name alone. TryBegin turns
 * both into keys, lets Touch bring each bucket up to date and then raises both or neither.
 * Succeeded takes the counting back after a good password, so it belongs after a TryBegin that
 * returned true. Nothing runs on a timer: a level sinks only when its bucket is next looked at,
 * and MakeRoom sweeps the table when it is nearly full.
 */
#include "server/plugins/login_throttle.hpp"

#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>

#include <algorithm>
#include <asio/ip/address.hpp>
#include <cstring>
#include <stdexcept>

#include "server/plugins/account_rules.hpp"

namespace server {

LoginThrottle::LoginThrottle(int perAddress, Clock::duration window, std::size_t maxEntries)
    : perAddress_(std::max(1, perAddress)), window_(window), maxEntries_(std::max<std::size_t>(maxEntries, 2)) {
  // A secret key, so nobody can pick a name whose counter is someone else's.
  secret_.resize(32);
  // RAND_bytes returns 1 on success; anything else stops construction, so no throttle runs with a
  // guessable key.
  if (RAND_bytes(secret_.data(), static_cast<int>(secret_.size())) != 1) {
    throw std::runtime_error("no randomness for the sign-in limit");
  }
}

std::string LoginThrottle::AddressKey(std::string_view address) {
  std::error_code ec;
  auto parsed = asio::ip::make_address(std::string(address), ec);
  if (ec) return std::string(address);
  if (parsed.is_v6()) {
    auto v6 = parsed.to_v6();
    if (v6.is_v4_mapped()) return asio::ip::make_address_v4(asio::ip::v4_mapped, v6).to_string();
    auto bytes = v6.to_bytes();
    std::fill(bytes.begin() + 8, bytes.end(), 0);
    return asio::ip::address_v6(bytes).to_string() + "/64";
  }
  return parsed.to_string();
}

std::uint64_t LoginThrottle::Key(std::string_view name, std::string_view address, bool wholeAccount) const {
  // The zero byte keeps name and address apart: ab with c and a with bc give different texts.
  std::string text = AccountRules::FoldCase(name);
  text.push_back('\0');
  if (!wholeAccount) text += AddressKey(address);
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  HMAC(EVP_sha256(), secret_.data(), static_cast<int>(secret_.size()),
       reinterpret_cast<const unsigned char*>(text.data()), text.size(), digest, &length);
  std::uint64_t key = 0;
  std::memcpy(&key, digest, sizeof key);
  return (key & ~std::uint64_t{1}) | (wholeAccount ? 1 : 0);
}

float LoginThrottle::Drained(const Bucket& bucket, Clock::time_point now) const {
  // Both kinds drain at perAddress per window; the account's holds ten times as much, so one
  // address alone never fills it.
  const double elapsed = std::chrono::duration<double>(now - bucket.last).count();
  const double perSecond = perAddress_ / std::chrono::duration<double>(window_).count();
  // With 5 attempts per 60 seconds, a level of 3 falls to 1 after 24 seconds. A time earlier than
  // the last one counts as no time passed.
  return static_cast<float>(std::max(0.0, bucket.level - std::max(0.0, elapsed) * perSecond));
}

LoginThrottle::Bucket& LoginThrottle::Touch(std::uint64_t key, Clock::time_point now) {
  auto [it, added] = buckets_.try_emplace(key);
  if (!added) it->second.level = Drained(it->second, now);
  it->second.last = now;
  return it->second;
}

bool LoginThrottle::TryBegin(std::string_view name, std::string_view address, Clock::time_point now) {
  if (buckets_.size() + 2 > maxEntries_) MakeRoom(now);
  Bucket& own = Touch(Key(name, address, false), now);
  // This insertion leaves the first reference valid, as unordered_map does not move its elements.
  // MakeRoom erases some, so it has to run before both.
  Bucket& all = Touch(Key(name, address, true), now);
  if (own.level + 1 > static_cast<float>(perAddress_)) return false;
  if (all.level + 1 > static_cast<float>(perAddress_ * AccountFactor)) return false;
  own.level += 1;
  all.level += 1;
  return true;
}

void LoginThrottle::Succeeded(std::string_view name, std::string_view address, Clock::time_point now) {
  buckets_.erase(Key(name, address, false));
  auto it = buckets_.find(Key(name, address, true));
  if (it == buckets_.end()) return;
  // Only one attempt is given back to the name, so failures from other addresses keep counting.
  it->second.level = std::max(0.0f, Drained(it->second, now) - 1);
  it->second.last = now;
  if (it->second.level <= 0) buckets_.erase(it);
}

void LoginThrottle::MakeRoom(Clock::time_point now) {
  for (auto it = buckets_.begin(); it != buckets_.end();) {
    it->second.level = Drained(it->second, now);
    it->second.last = now;
    it = it->second.level <= 0 ? buckets_.erase(it) : std::next(it);
  }
  if (buckets_.size() + 2 <= maxEntries_) return;
  // Still full (a flood of names or addresses): forget the emptier half, which keeps the
  // counters of the names and addresses that are being tried hardest.
  std::vector<float> levels;
  levels.reserve(buckets_.size());
  for (auto& [key, bucket] : buckets_) levels.push_back(bucket.level);
  auto middle = levels.begin() + static_cast<std::ptrdiff_t>(levels.size() / 2);
  std::nth_element(levels.begin(), middle, levels.end());
  // Levels 1, 1, 2 and 5 give a cut of 2, and only the 5 stays: ties with the cut go too.
  const float cut = *middle;
  std::erase_if(buckets_, [&](const auto& entry) { return entry.second.level <= cut; });
  if (buckets_.size() + 2 > maxEntries_) buckets_.clear();
}

}  // namespace server
