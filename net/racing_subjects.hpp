#pragma once
#include <cstdint>

#include "net/tags.hpp"

namespace net {

// Finished tag values of the race plug-in (768-1023).
struct RacingSubjects {
  static constexpr std::uint16_t Shift = Tags::Racing * Tags::TagsPerPlugin;
  static constexpr std::uint16_t SpeedFactor = Shift + 0;   // both
  static constexpr std::uint16_t StartRace = Shift + 1;     // both
  static constexpr std::uint16_t Jump = Shift + 2;          // both
  static constexpr std::uint16_t RankPlayer = Shift + 3;    // both
  static constexpr std::uint16_t AiGenrate = Shift + 4;     // C->S
  static constexpr std::uint16_t ReqResult = Shift + 5;     // C->S
  static constexpr std::uint16_t HitHurdle = Shift + 6;     // both
  static constexpr std::uint16_t myWaypointNo = Shift + 7;  // both
};

}  // namespace net
