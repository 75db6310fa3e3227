/*
 * Remembers recent failure times per case-folded name, oldest first, and reports a name as locked
 * while enough of them lie within the window.
 */
#include "server/login_throttle.hpp"

#include "server/account_rules.hpp"

namespace server {

bool LoginThrottle::Locked(std::string_view name, Clock::time_point now) {
  auto it = failures_.find(AccountRules::FoldCase(name));
  if (it == failures_.end()) return false;
  auto& times = it->second;
  while (!times.empty() && now - times.front() >= window_) times.pop_front();
  if (times.empty()) {
    failures_.erase(it);
    return false;
  }
  // With a limit of 3 and a 60 s window, failures at 0, 10 and 20 s lock the name until 60 s, when
  // the first expires.
  return static_cast<int>(times.size()) >= maxFailures_;
}

void LoginThrottle::RecordFailure(std::string_view name, Clock::time_point now) {
  // Many names guessed once each must not grow the map without bound.
  if (failures_.size() > 10000) Prune(now);
  auto& times = failures_[AccountRules::FoldCase(name)];
  times.push_back(now);
  while (static_cast<int>(times.size()) > maxFailures_) times.pop_front();
}

void LoginThrottle::Clear(std::string_view name) { failures_.erase(AccountRules::FoldCase(name)); }

void LoginThrottle::Prune(Clock::time_point now) {
  // The last time is the newest; once it has expired, so have the others.
  std::erase_if(failures_, [&](const auto& entry) { return entry.second.empty() || now - entry.second.back() >= window_; });
}

}  // namespace server
