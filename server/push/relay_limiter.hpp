#pragma once
#include <chrono>
#include <cstdint>
#include <unordered_map>

namespace server {

// How many notifications each player may send through the relay: a burst of `burst`, then
// `perMinute` a minute, evenly spaced. Each sender has a time at which its budget is whole again,
// moved on by one spacing per send; a send that would push it more than the burst ahead of now is
// refused. Network thread only.
class RelayLimiter {
 public:
  using Clock = std::chrono::steady_clock;

  RelayLimiter(int burst, int perMinute);

  // Counts one send of `sender`; false (nothing counted) when its budget is spent.
  bool Allow(std::int64_t sender, Clock::time_point now);
  std::size_t Tracked() const { return whole_.size(); }

 private:
  const Clock::duration spacing_;
  const Clock::duration ahead_;  // how far ahead of now a budget may be spent
  std::unordered_map<std::int64_t, Clock::time_point> whole_;
};

}  // namespace server
