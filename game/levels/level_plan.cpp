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

std::vector<LevelPlan> Make() {
  std::vector<LevelPlan> all;
  all.push_back(
      {"First flag", Kind::Flags, 1, false, 0, {150}, std::string("Ride to the flag on your lane.\n") + kGauge});
  all.push_back({"Over the top", Kind::Hurdles, 2, true, 0, {}, std::string("Clear 2 hurdles.\n") + kJump});
  all.push_back({"Against the clock",
                 Kind::Flags,
                 2,
                 false,
                 60,
                 {300, 520},
                 std::string("Reach both flags before the clock runs out.\n") + kGauge});
  all.push_back({"Three in a row",
                 Kind::Hurdles,
                 3,
                 true,
                 70,
                 {},
                 std::string("Clear 3 hurdles before the clock runs out.\n") + kJump});
  all.push_back({"Flag run",
                 Kind::Flags,
                 3,
                 false,
                 86,
                 {380, 650, 880},
                 std::string("Reach three flags in 86 seconds: you will need bursts of speed.\n") + kGauge});
  all.push_back(
      {"Full lap", Kind::Lap, 1, false, 124, {}, std::string("Finish the lap before the clock runs out.\n") + kGauge});
  all.push_back({"Four fences",
                 Kind::Hurdles,
                 4,
                 true,
                 100,
                 {},
                 std::string("Clear 4 hurdles in 100 seconds, without slowing down.\n") + kJump});
  all.push_back({"Clean sheet",
                 Kind::Hurdles,
                 5,
                 true,
                 110,
                 {},
                 std::string("Clear all 5 hurdles of the lap: a knocked one cannot be cleared again.\n") + kJump});
  all.push_back({"Steeplechase",
                 Kind::Lap,
                 1,
                 true,
                 118,
                 {},
                 std::string("Finish the lap over the hurdles before the clock runs out.\n") + kJump});
  all.push_back(
      {"Champion",
       Kind::Lap,
       1,
       true,
       110,
       {},
       std::string("Finish the lap over the hurdles in 110 seconds: jump well and keep the speed up.\n") + kGauge});
  return all;
}

}  // namespace

const std::vector<LevelPlan>& LevelPlan::All() {
  static const std::vector<LevelPlan> all = Make();
  return all;
}

}  // namespace game
