// The purse rule: a spend always stands; a rise only as far as settled prizes, the day's reward
// and the hour's videos explain it; a rise during a race waits for the race to settle.
#include "server/plugins/purse_book.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using server::PurseBook;
using Outcome = PurseBook::Outcome;
using namespace std::chrono_literals;

// Noon of a day, so that hours later stay on it.
const PurseBook::Clock::time_point kNoon = PurseBook::Clock::time_point{} + std::chrono::days(20000) + 12h;
const std::int64_t kToday = PurseBook::ServerDay(kNoon);

// Today's reward collected and the hour's ten videos watched: nothing but races explains a rise.
PurseBook::Stored Spent(std::int64_t purse) {
  const auto seconds = std::chrono::floor<std::chrono::seconds>(kNoon).time_since_epoch().count();
  return {.purse = purse, .allowance = 0, .lastRewardDay = kToday, .videoWindowStart = seconds, .videosInWindow = 10};
}
// Today's reward still due and no video watched.
PurseBook::Stored Fresh(std::int64_t purse) { return {.purse = purse, .lastRewardDay = kToday - 1}; }

struct Step {
  enum Kind { Claim, Enter, Settle } kind;
  std::int64_t value;  // the purse claimed, the fee, the prize
  Outcome outcome;     // of a claim or a settle
  std::int64_t purse;  // after the step
  std::chrono::hours later{0};
};

struct Case {
  const char* name;
  PurseBook::Stored start;
  std::vector<Step> steps;
};

TEST(PurseBook, ClaimsAreTakenAsFarAsTheServerCanExplainThem) {
  const auto U = Outcome::Unchanged;
  const Case cases[] = {
      {"a spend stands; the same purse again changes nothing",
       Spent(5000),
       {{Step::Claim, 3000, Outcome::Spent, 3000}, {Step::Claim, 3000, U, 3000}, {Step::Claim, 0, Outcome::Spent, 0}}},
      {"a forged rise is refused",
       Spent(5000),
       {{Step::Claim, 1'000'000'000'000, Outcome::Refused, 5000}, {Step::Claim, 5001, Outcome::Refused, 5000}}},
      {"a forged rise gets no more than the day's reward and the hour's videos",
       Fresh(5000),
       {{Step::Claim, 1'000'000'000'000, Outcome::Clipped, 5000 + 2000 + 10 * 2000},
        {Step::Claim, 1'000'000'000'000, Outcome::Refused, 27000}}},
      {"the fee leaves the purse at the start; the prize is credited once the race settled",
       Spent(50000),
       {{Step::Enter, 500, U, 49500}, {Step::Settle, 1250, U, 49500}, {Step::Claim, 50750, Outcome::Credited, 50750}}},
      {"a prize claimed before the race settled waits, then is credited",
       Spent(50000),
       {{Step::Enter, 500, U, 49500},
        {Step::Claim, 50750, Outcome::Held, 49500},
        {Step::Settle, 1250, Outcome::Credited, 50750}}},
      {"a prize claimed larger than the server's is credited as far as the server's",
       Spent(50000),
       {{Step::Enter, 500, U, 49500},
        {Step::Claim, 51750, Outcome::Held, 49500},
        {Step::Settle, 1250, Outcome::Clipped, 50750},
        {Step::Claim, 51750, Outcome::Refused, 50750}}},
      {"a prize is credited once",
       Spent(50000),
       {{Step::Enter, 500, U, 49500},
        {Step::Settle, 1250, U, 49500},
        {Step::Claim, 50750, Outcome::Credited, 50750},
        {Step::Claim, 50000, Outcome::Spent, 50000},
        {Step::Claim, 50750, Outcome::Refused, 50000}}},
      {"a later spend replaces a held rise; the settled prize stays due",
       Spent(50000),
       {{Step::Enter, 500, U, 49500},
        {Step::Claim, 50750, Outcome::Held, 49500},
        {Step::Claim, 40000, Outcome::Spent, 40000},
        {Step::Settle, 1250, U, 40000},
        {Step::Claim, 41250, Outcome::Credited, 41250}}},
      {"a race with no prize refuses the held rise",
       Spent(50000),
       {{Step::Enter, 500, U, 49500},
        {Step::Claim, 50750, Outcome::Held, 49500},
        {Step::Settle, 0, Outcome::Refused, 49500}}},
      {"a rise waits for every open race",
       Spent(50000),
       {{Step::Enter, 500, U, 49500},
        {Step::Enter, 500, U, 49000},
        {Step::Claim, 50875, Outcome::Held, 49000},
        {Step::Settle, 1250, Outcome::Held, 49000},
        {Step::Settle, 625, Outcome::Credited, 50875}}},
      {"a fee beyond the purse takes the purse", Spent(300), {{Step::Enter, 500, U, 0}}},
      {"the daily reward once per server day",
       {.purse = 1000, .lastRewardDay = kToday - 1, .videoWindowStart = 0, .videosInWindow = 0},
       {{Step::Claim, 3000, Outcome::Credited, 3000},
        // the next claim of the same day is explained only by a video
        {Step::Claim, 5000, Outcome::Credited, 5000},
        {Step::Claim, 7000, Outcome::Credited, 7000, 24h},  // the next day: its reward
        {Step::Claim, 6000, Outcome::Spent, 6000, 24h}}},
      {"videos within the hour's bound, then again an hour later",
       {.purse = 0, .lastRewardDay = kToday},
       {{Step::Claim, 18000, Outcome::Credited, 18000},
        {Step::Claim, 20000, Outcome::Credited, 20000},
        {Step::Claim, 22000, Outcome::Refused, 20000},
        {Step::Claim, 22000, Outcome::Credited, 22000, 1h}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PurseBook book(PurseBook::Rules{}, c.start);
    for (std::size_t i = 0; i < c.steps.size(); ++i) {
      const Step& s = c.steps[i];
      SCOPED_TRACE("step " + std::to_string(i + 1));
      const auto now = kNoon + s.later;
      switch (s.kind) {
        case Step::Claim: EXPECT_EQ(book.Claim(s.value, now).outcome, s.outcome); break;
        case Step::Enter: book.EnterRace(s.value); break;
        case Step::Settle: EXPECT_EQ(book.Settle(s.value, now).outcome, s.outcome); break;
      }
      EXPECT_EQ(book.purse(), s.purse);
    }
  }
}

TEST(PurseBook, WhatIsRefusedAndWhatLivesOnlyInMemory) {
  PurseBook book(PurseBook::Rules{}, Spent(1000));
  EXPECT_TRUE(book.Idle());
  EXPECT_EQ(book.EnterRace(400), 400);
  EXPECT_FALSE(book.Idle()) << "a race to settle";
  EXPECT_EQ(book.Claim(5000, kNoon).outcome, Outcome::Held);
  EXPECT_EQ(book.held(), 5000);
  const auto result = book.Settle(1000, kNoon);
  EXPECT_EQ(result.outcome, Outcome::Clipped);
  EXPECT_EQ(result.refused, 5000 - 1600);
  EXPECT_TRUE(book.Idle());
  EXPECT_EQ(book.stored().allowance, 0);
}

}  // namespace
