#pragma once
#include <chrono>
#include <cstdint>
#include <optional>

#include "server/store/ledger_store.hpp"

namespace server {

// The rule of one account's purse. Clients report only absolute purses, so every report is read
// against what the server holds: a lower purse is a spend and always stands (entry fees, and
// whatever else costs the player); a higher one is credited only as far as the server can explain
// it and has not credited it yet (the allowance): the prizes of races it saw settle, the day's
// reward once per server day and finished rewarded videos within a bound. A rise the allowance does
// not cover waits while one of the account's races is still running, since its prize may explain
// it; otherwise the part not explained is refused and the server's purse stands.
//
// Plain state and arithmetic, no clock of its own: the caller passes the time.
class PurseBook {
 public:
  using Clock = std::chrono::system_clock;

  struct Rules {
    std::int64_t dailyReward = 2000;
    std::int64_t videoReward = 2000;
    int videosPerWindow = 10;
    std::chrono::seconds videoWindow{3600};
  };
  // What survives a restart.
  using Stored = PurseRecord;

  enum class Outcome {
    Unchanged,  // the report is what the server holds
    Spent,      // a lower purse, taken as it is
    Credited,   // a rise the server could explain in full
    Held,       // a rise waiting for a running race to settle
    Clipped,    // a rise credited as far as it was explained; the rest refused
    Refused,    // a rise nothing explains; the purse stands
  };
  struct Result {
    Outcome outcome = Outcome::Unchanged;
    std::int64_t refused = 0;  // the part of a rise that was not credited
  };

  static std::int64_t ServerDay(Clock::time_point now);

  PurseBook(const Rules& rules, const Stored& stored) : rules_(rules), stored_(stored) {}

  // A purse the client reports (not negative). It replaces a report still held.
  Result Claim(std::int64_t purse, Clock::time_point now);
  // The account enters a race that has started: its entry fee leaves the purse (never below 0).
  // Returns what was paid.
  std::int64_t EnterRace(std::int64_t fee);
  // One of its races settled with this prize (0 for none); a held report is decided again.
  Result Settle(std::int64_t prize, Clock::time_point now);
  // A price the server took itself (a purchase), never below 0.
  void Spend(std::int64_t price);

  const Stored& stored() const { return stored_; }
  std::int64_t purse() const { return stored_.purse; }
  std::optional<std::int64_t> held() const { return held_; }
  int openRaces() const { return openRaces_; }
  // Nothing that lives only in memory: no race to settle and no report waiting.
  bool Idle() const { return openRaces_ == 0 && !held_; }

 private:
  // Grows the allowance from the day's reward and the videos still due until it covers `need`.
  void Draw(std::int64_t need, Clock::time_point now);

  Rules rules_;
  Stored stored_;
  std::optional<std::int64_t> held_;
  int openRaces_ = 0;
};

}  // namespace server
