/*
 * Limits each sender by one stored time instead of a list of past sends.
 */
#include "server/push/relay_limiter.hpp"

#include <algorithm>
#include <vector>

namespace server {

RelayLimiter::RelayLimiter(int burst, int perMinute)
    : spacing_(std::chrono::duration_cast<Clock::duration>(std::chrono::minutes(1)) / std::max(1, perMinute)),
      ahead_(spacing_ * (std::max(1, burst) - 1)) {}

bool RelayLimiter::Allow(std::int64_t sender, Clock::time_point now) {
  if (whole_.size() > 10000) {
    // A sender whose budget is whole again holds nothing worth keeping.
    std::erase_if(whole_, [now](const auto& entry) { return entry.second <= now; });
  }
  auto& whole = whole_.try_emplace(sender, now).first->second;
  const auto from = std::max(whole, now);
  // With burst 5 and 30 a minute, spacing_ is 2 s and ahead_ 8 s: five sends pass at once, the
  // sixth 2 s later.
  if (from - now > ahead_) return false;
  whole = from + spacing_;
  return true;
}

}  // namespace server
