#include "server/push/relay_limiter.hpp"

#include <algorithm>
#include <vector>

namespace server {

double RelayLimiter::Refilled(const Bucket& bucket, Clock::time_point now) const {
  const double minutes = std::chrono::duration<double, std::ratio<60>>(now - bucket.last).count();
  return std::min<double>(burst_, bucket.sends + std::max(0.0, minutes) * perMinute_);
}

bool RelayLimiter::Allow(std::int64_t sender, Clock::time_point now) {
  if (buckets_.size() > 10000) {
    // Full buckets hold nothing worth keeping.
    std::vector<std::int64_t> full;
    for (const auto& [id, bucket] : buckets_) {
      if (Refilled(bucket, now) >= burst_) full.push_back(id);
    }
    for (auto id : full) buckets_.erase(id);
  }
  auto [it, fresh] = buckets_.try_emplace(sender, Bucket{static_cast<double>(burst_), now});
  Bucket& bucket = it->second;
  bucket.sends = Refilled(bucket, now);
  bucket.last = now;
  if (bucket.sends < 1) return false;
  bucket.sends -= 1;
  return true;
}

}  // namespace server
