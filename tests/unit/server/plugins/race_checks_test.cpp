// What a horse can do: gauge hits once per gauge cycle (sooner after a hurdle's penalty), and no
// result faster than the fastest horse could run.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "server/plugins/gauge_cycle.hpp"
#include "server/plugins/rank_plausibility.hpp"

namespace {

using server::GaugeCycle;
using server::RankPlausibility;

TEST(GaugeCycle, AHitIsTakenOnlyOnceTheGaugeCanBeFreeAgain) {
  struct Event {
    bool hurdle;
    double at;
    bool taken;  // for a hit
  };
  struct Case {
    const char* name;
    std::vector<Event> events;
  };
  const Case cases[] = {
      {"the first hit", {{false, 0, true}}},
      {"a hit within the cycle, then one after it",
       {{false, 10, true}, {false, 12, false}, {false, 15.4, false}, {false, 15.6, true}}},
      {"a hurdle's penalty ends before the cycle and frees the gauge",
       {{false, 0, true}, {true, 0.5, true}, {false, 3.9, false}, {false, 4.1, true}}},
      {"a hurdle locks a free gauge until its penalty ends",
       {{true, 20, true}, {false, 21, false}, {false, 23.6, true}}},
      {"a second hurdle restarts the penalty",
       {{true, 0, true}, {true, 3, true}, {false, 4, false}, {false, 6.6, true}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GaugeCycle gauge;
    for (const Event& e : c.events) {
      if (e.hurdle) {
        gauge.HurdleHit(e.at);
      } else {
        EXPECT_EQ(gauge.Hit(e.at), e.taken) << "hit at " << e.at;
      }
    }
  }
}

TEST(RankPlausibility, NoResultFasterThanTheFastestHorse) {
  // The fastest horse with a boost all the way needs about 82 s; a fifth less still passes.
  EXPECT_NEAR(RankPlausibility::FastestSeconds, 65.7, 0.1);
  struct Case {
    float time;
    double sinceStart;
    const char* problem;  // a piece of the reason, empty when plausible
  };
  const Case cases[] = {
      {115, 118.5, ""},  // a base-speed horse
      {82, 85, ""},      // the fastest there is
      {140, 143.1, ""},  // stopped by the time trial's clock
      {66, 66, ""},
      {65, 200, "faster than any horse"},
      {1, 1, "faster than any horse"},
      {90, 30, "before any horse could finish"},  // a good time, reported too soon
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.time) + " s after " + std::to_string(c.sinceStart) + " s");
    net::Rank rank{"7", "ann", 0, c.time, "1", "notfb", c.time, net::Rank::FinishedWayPoint};
    const std::string problem = RankPlausibility::Problem(rank, c.sinceStart);
    if (*c.problem == '\0') {
      EXPECT_EQ(problem, "");
    } else {
      EXPECT_NE(problem.find(c.problem), std::string::npos) << problem;
    }
  }
}

}  // namespace
