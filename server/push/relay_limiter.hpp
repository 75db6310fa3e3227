#pragma once
#include <chrono>
#include <cstdint>
#include <unordered_map>

namespace server {

// How many notifications each player may send through the relay: a burst of `burst`, then
// `perMinute` a minute (a bucket per sender that refills steadily). Network thread only.
class RelayLimiter {
 public:
  using Clock = std::chrono::steady_clock;

  RelayLimiter(int burst, int perMinute) : burst_(burst), perMinute_(perMinute) {}

  // Takes one send from the sender's bucket; false (nothing taken) when it is empty.
  bool Allow(std::int64_t sender, Clock::time_point now);
  std::size_t Tracked() const { return buckets_.size(); }

 private:
  struct Bucket {
    double sends = 0;
    Clock::time_point last;
  };
  double Refilled(const Bucket& bucket, Clock::time_point now) const;

  const int burst_;
  const int perMinute_;
  std::unordered_map<std::int64_t, Bucket> buckets_;
};

}  // namespace server
