/*
 * Decides how much of a reported purse the server accepts, by moving money from the allowance into
 * the purse. Settle adds prizes to the allowance, Draw adds the daily and video rewards, and Claim
 * uses it up. EnterRace and Settle have to come in pairs, because a claim beyond the allowance
 * waits as long as a race is open.
 */
#include "server/plugins/purse_book.hpp"

#include <algorithm>

namespace server {

std::int64_t PurseBook::ServerDay(Clock::time_point now) {
  return std::chrono::floor<std::chrono::days>(now).time_since_epoch().count();
}

PurseBook::Result PurseBook::Claim(std::int64_t purse, Clock::time_point now) {
  held_.reset();
  if (purse == stored_.purse) return {Outcome::Unchanged, 0};
  if (purse < stored_.purse) {
    stored_.purse = purse;
    return {Outcome::Spent, 0};
  }
  const std::int64_t need = purse - stored_.purse;
  if (need > stored_.allowance) {
    // This comes before Draw, so a rise that a prize may explain does not use up the day's reward
    // or any videos.
    if (openRaces_ > 0) {
      held_ = purse;
      return {Outcome::Held, 0};
    }
    Draw(need, now);
  }
  const std::int64_t credit = std::min(need, stored_.allowance);
  stored_.purse += credit;
  stored_.allowance -= credit;
  const std::int64_t refused = need - credit;
  if (refused == 0) return {Outcome::Credited, 0};
  return {credit > 0 ? Outcome::Clipped : Outcome::Refused, refused};
}

std::int64_t PurseBook::EnterRace(std::int64_t fee) {
  ++openRaces_;
  const std::int64_t paid = std::clamp<std::int64_t>(fee, 0, stored_.purse);
  stored_.purse -= paid;
  return paid;
}

PurseBook::Result PurseBook::Settle(std::int64_t prize, Clock::time_point now) {
  if (openRaces_ > 0) --openRaces_;
  stored_.allowance += std::max<std::int64_t>(prize, 0);
  if (!held_) return {Outcome::Unchanged, 0};
  // Claim clears held_ at once, but it gets the amount as a copy. With another race still open the
  // report may be held again.
  return Claim(*held_, now);
}

void PurseBook::Spend(std::int64_t price) { stored_.purse -= std::clamp<std::int64_t>(price, 0, stored_.purse); }

// For a need of 5000 and no allowance, the default rules add 2000 for the day and two videos of
// 2000 if all are still due; the 1000 left over stays for later claims.
void PurseBook::Draw(std::int64_t need, Clock::time_point now) {
  const std::int64_t day = ServerDay(now);
  if (stored_.allowance < need && day > stored_.lastRewardDay) {
    stored_.allowance += rules_.dailyReward;
    stored_.lastRewardDay = day;
  }
  const std::int64_t seconds = std::chrono::floor<std::chrono::seconds>(now).time_since_epoch().count();
  // The window opens with the first video credited in it (a clock set back opens a new one).
  if (seconds - stored_.videoWindowStart >= rules_.videoWindow.count() || seconds < stored_.videoWindowStart)
    stored_.videosInWindow = 0;
  while (stored_.allowance < need && stored_.videosInWindow < rules_.videosPerWindow) {
    if (stored_.videosInWindow == 0) stored_.videoWindowStart = seconds;
    stored_.allowance += rules_.videoReward;
    ++stored_.videosInWindow;
  }
}

}  // namespace server
