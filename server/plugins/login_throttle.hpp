#pragma once
#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace server {

// Limits sign-in attempts per account name and source address, and (more slowly) per account
// name from everywhere. An attempt counts when it starts, so attempts sent in parallel cannot
// overtake the count while their passwords are being hashed; a sign-in that succeeds takes its
// address's count back. One address may try `perAddress` passwords within `window` (in a burst,
// then one each window / perAddress); a name takes ten times that within ten windows from all
// addresses together, so an attacker at one address locks out only that address and a few
// working together are still held. IPv6 addresses count by their /64 prefix.
//
// Counters are kept under a keyed 64-bit digest of the name (ASCII case folded, as the account
// store compares) and address, in a table of at most `maxEntries` counters. Network thread only.
class LoginThrottle {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr std::size_t DefaultMaxEntries = 100000;
  static constexpr int AccountFactor = 10;

  LoginThrottle(int perAddress, Clock::duration window, std::size_t maxEntries = DefaultMaxEntries);

  // Counts an attempt for `name` from `address`; false (and nothing counted) when too many came.
  bool TryBegin(std::string_view name, std::string_view address, Clock::time_point now);
  // The attempt from `address` succeeded: that address starts afresh for the name.
  void Succeeded(std::string_view name, std::string_view address, Clock::time_point now);
  std::size_t TrackedEntries() const { return buckets_.size(); }

  // The part of an address that counts: the address itself, the /64 prefix of an IPv6 one.
  static std::string AddressKey(std::string_view address);

 private:
  // A leaky bucket: `level` attempts, draining at capacity per period.
  struct Bucket {
    float level = 0;
    Clock::time_point last;
  };

  std::uint64_t Key(std::string_view name, std::string_view address, bool wholeAccount) const;
  float Drained(const Bucket& bucket, Clock::time_point now) const;
  Bucket& Touch(std::uint64_t key, Clock::time_point now);
  void MakeRoom(Clock::time_point now);

  const int perAddress_;
  const Clock::duration window_;
  const std::size_t maxEntries_;
  std::vector<std::uint8_t> secret_;
  // The lowest bit of a key tells an account-wide counter from an address's.
  std::unordered_map<std::uint64_t, Bucket> buckets_;
};

}  // namespace server
