/*
 * Builds the fixed table of ten levels and hands it out as one shared list. Make fills it through
 * Plan, which joins each task with a playing tip; All runs Make on first use and returns the same
 * list afterwards. A level's number is its place in the list plus one, so moving an entry
 * renumbers the levels that the selection shows and stored progress counts.
 */
#include "game/levels/level_plan.hpp"

namespace game {

namespace {

using Kind = LevelGoal::Kind;

// The horse waits four seconds in its stall before it runs; a base-speed horse covers 10 m a
// second, a well-timed gauge more. The hurdles of a lane stand 368, 478, 588, 960 and 1050 m
// after the start, the finish 1150 m.
const char* const kGauge =
    "Stop the swinging needle near the middle of the gauge (HIT or Return) for a burst of speed.";
const char* const kJump = "Press Jump (or Space) just before a hurdle: a knocked hurdle slows you and does not count.";

LevelPlan Plan(const char* title, Kind kind, int objectives, bool hurdles, float seconds, std::vector<float> flags,
               const std::string& text, const char* how) {
  return LevelPlan{title, kind, objectives, hurdles, seconds, std::move(flags), text + "\n" + how};
}

std::vector<LevelPlan> Make() {
  // Level 3's second flag at 540 m takes 54 s at base speed against a 52 s clock, so it needs a
  // burst; level 4's third hurdle at 588 m takes 58.8 s and fits into 64 s. A flag level has as
  // many objectives as flags. The texts repeat counts and seconds, so change both together.
  return {
      Plan("First flag", Kind::Flags, 1, false, 0, {150}, "Ride to the flag on your lane.", kGauge),
      Plan("Over the top", Kind::Hurdles, 2, true, 0, {}, "Clear 2 hurdles.", kJump),
      Plan("Against the clock", Kind::Flags, 2, false, 52, {300, 540},
           "Reach both flags before the clock runs out: use the gauge.", kGauge),
      Plan("Three in a row", Kind::Hurdles, 3, true, 64, {}, "Clear 3 hurdles before the clock runs out.", kJump),
      Plan("Flag run", Kind::Flags, 3, false, 86, {380, 650, 880},
           "Reach three flags in 86 seconds: you will need bursts of speed.", kGauge),
      Plan("Full lap", Kind::Lap, 1, false, 112, {}, "Finish the lap in 112 seconds.", kGauge),
      Plan("Four fences", Kind::Hurdles, 4, true, 94, {}, "Clear 4 hurdles in 94 seconds, without slowing down.",
           kJump),
      Plan("Clean sheet", Kind::Hurdles, 5, true, 104, {},
           "Clear all 5 hurdles of the lap in 104 seconds: a knocked one cannot be cleared again.", kJump),
      Plan("Steeplechase", Kind::Lap, 1, true, 110, {}, "Finish the lap over the hurdles in 110 seconds.", kJump),
      Plan("Champion", Kind::Lap, 1, true, 104, {},
           "Finish the lap over the hurdles in 104 seconds: jump well and keep the speed up.", kGauge),
  };
}

}  // namespace

const std::vector<LevelPlan>& LevelPlan::All() {
  static const std::vector<LevelPlan> all = Make();
  return all;
}

}  // namespace game
