#pragma once

#include <cstdint>

#include "engine/math/color.hpp"

namespace game {

// The horses of the catalogue, one number each: its base running speed and its looks. Types the
// table does not know (a peer's or the server's value out of range) are read as type 0.
struct HorseTypes {
  static constexpr int32_t Count = 10;  // types 0-9

  struct Scheme {
    const char* name;      // the coat, for logs and tests
    engine::Color horse;   // coat colour
    engine::Color jockey;  // silks colour
  };

  static bool Known(int32_t type) { return type >= 0 && type < Count; }
  // `type` if the table knows it, else 0.
  static int32_t Bound(int32_t type) { return Known(type) ? type : 0; }
  // Base speed in units per second: a dearer horse of the shop never runs slower than a cheaper one
  // (0-2 10.0, 3-4 10.5, 5-6 10.8, 7 11.2, 8 11.6); type 9, a computer rider's, 12.0.
  static float SpeedVariation(int32_t type);
  static const Scheme& SchemeOf(int32_t type);
};

}  // namespace game
