#include "game/rooms/rematch.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

// The tier of the matchmaking that "race again" starts, for the purse left after the race.
TEST(RematchTier, SameTierWhilePaidElseTheHighestThePursePays) {
  struct Case {
    const char* room;
    int64_t purse;
    std::optional<std::string> tier;
  } cases[] = {
      {"1000", 50000, "1000"},                 // still paid: the same tier, not the purse's own
      {"1000", 1000, "1000"},                  // exactly the fee
      {"1000", 999, "500"},                    // no longer paid: the highest one it pays
      {"10000", 9999, "1000"},                 //
      {"100000", 150000, "100000"},            //
      {"500", 499, "200"},                     //
      {"200", 200, "200"},                     //
      {"200", 199, std::nullopt},              // not even the lowest fee
      {"500", 0, std::nullopt},                //
      {"Friday race", 50000, "10000"},         // a room not named after a tier: the purse decides
      {"100000000", 2000000000, "100000000"},  // the top tier
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.room) + " with " + std::to_string(c.purse));
    EXPECT_EQ(game::Rematch::TierAfterRace(c.room, c.purse), c.tier);
  }
}

}  // namespace
