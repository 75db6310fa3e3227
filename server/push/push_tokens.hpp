#pragma once
#include <chrono>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace server {

// Push channel tokens: random, unguessable texts that stand for an account until they expire.
// They are held in memory only (a restart makes every device fetch a new one). An account holds at
// most PerAccount of them (one per device it plays on, say); a new one beyond that retires the
// oldest. Network thread only.
class PushTokens {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr std::size_t PerAccount = 4;
  static constexpr std::size_t TokenBytes = 32;

  explicit PushTokens(Clock::duration lifetime) : lifetime_(lifetime) {}

  std::string Issue(std::int64_t accountId, Clock::time_point now);
  // The account of a token that is known and has not expired.
  std::optional<std::int64_t> AccountOf(std::string_view token, Clock::time_point now);
  std::size_t Count() const { return byToken_.size(); }

 private:
  struct Entry {
    std::int64_t account = 0;
    Clock::time_point expires;
  };
  void Forget(const std::string& token);
  void DropExpired(Clock::time_point now);

  const Clock::duration lifetime_;
  std::unordered_map<std::string, Entry> byToken_;
  std::unordered_map<std::int64_t, std::deque<std::string>> byAccount_;  // oldest first
  std::size_t sweepAt_ = 1024;
};

}  // namespace server
