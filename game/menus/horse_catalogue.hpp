#pragma once

#include <array>
#include <cstdint>

#include "net/horse_catalogue.hpp"

namespace game {

// The shop's horses with their star ratings (0-5 each). A horse with more speed stars runs faster
// (its base speed is HorseTypes::SpeedVariation of its index), and a dearer horse never runs slower.
struct HorseCatalogue {
  static constexpr int32_t Count = net::HorseCatalogue::Count;

  struct Stars {
    int speed;
    int power;
    int control;
  };
  static constexpr std::array<Stars, Count> Ratings = {{
      {2, 5, 0},  // 0: the free horse
      {2, 2, 1},
      {2, 3, 1},
      {3, 1, 3},
      {3, 3, 3},
      {3, 4, 2},
      {3, 4, 5},
      {4, 4, 3},
      {5, 4, 5},  // 8: the dearest
  }};

  static constexpr bool Known(int32_t horse) { return horse >= 0 && horse < Count; }
  static constexpr int64_t Price(int32_t horse) { return net::HorseCatalogue::Price(horse); }
  // The index kept in the settings, bounded to the catalogue (a damaged or older value reads as 0-8).
  static constexpr int32_t Clamp(int32_t horse) { return horse < 0 ? 0 : horse >= Count ? Count - 1 : horse; }
};

}  // namespace game
