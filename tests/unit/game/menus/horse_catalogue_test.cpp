#include "game/menus/horse_catalogue.hpp"

#include <gtest/gtest.h>

#include "game/menus/horse_types.hpp"

namespace {

using game::HorseCatalogue;
using game::HorseTypes;

// The shop's promise: a horse with more speed stars runs faster, and paying more never buys a
// slower horse.
TEST(HorseCatalogue, MoreSpeedStarsAndAHigherPriceNeverRunSlower) {
  for (int32_t a = 0; a < HorseCatalogue::Count; ++a) {
    for (int32_t b = 0; b < HorseCatalogue::Count; ++b) {
      SCOPED_TRACE(testing::Message() << "horses " << a << " and " << b);
      const float speedA = HorseTypes::SpeedVariation(a), speedB = HorseTypes::SpeedVariation(b);
      if (HorseCatalogue::Ratings[a].speed > HorseCatalogue::Ratings[b].speed) {
        EXPECT_GT(speedA, speedB);
      }
      if (HorseCatalogue::Price(a) > HorseCatalogue::Price(b)) {
        EXPECT_GE(speedA, speedB);
      }
    }
  }
  EXPECT_GT(HorseTypes::SpeedVariation(8), HorseTypes::SpeedVariation(7)) << "the dearest horse is the fastest";
  EXPECT_LT(HorseTypes::SpeedVariation(8), HorseTypes::SpeedVariation(9)) << "computer riders of type 9 stay ahead";
}

}  // namespace
