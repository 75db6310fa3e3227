#pragma once
#include <chrono>
#include <deque>
#include <string>
#include <string_view>
#include <unordered_map>

namespace server {

// Limits failed sign-ins per account name: after `maxFailures` failures within `window`, further
// attempts are refused without checking the password until the oldest failure ages out. Names
// are compared without regard to ASCII case, like the account store does. Network thread only.
class LoginThrottle {
 public:
  using Clock = std::chrono::steady_clock;

  LoginThrottle(int maxFailures, Clock::duration window) : maxFailures_(maxFailures), window_(window) {}

  bool Locked(std::string_view name, Clock::time_point now);
  void RecordFailure(std::string_view name, Clock::time_point now);
  void Clear(std::string_view name);
  std::size_t TrackedNames() const { return failures_.size(); }

 private:
  void Prune(Clock::time_point now);

  const int maxFailures_;
  const Clock::duration window_;
  std::unordered_map<std::string, std::deque<Clock::time_point>> failures_;
};

}  // namespace server
