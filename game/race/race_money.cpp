/*
 * Formats purse amounts and race times as text and hands prize and fee questions on to
 * net::RaceRules, so neither rule is computed here.
 */
#include "game/race/race_money.hpp"

#include <cmath>

#include "net/race_rules.hpp"

namespace game {

namespace {

std::string TwoDigits(int64_t v) { return v < 10 ? "0" + std::to_string(v) : std::to_string(v); }

}  // namespace

std::string RaceMoney::ConDecimal(int64_t value, Suffix suffix) {
  struct Unit {
    int64_t divisor;
    const char* board;
    const char* pot;
  };
  static constexpr Unit kUnits[] = {
      {1000000000, " Bn", " Bn $"}, {10000000, " Cr", " Cr $"}, {100000, " Lac", " Lac $"}};
  // Largest unit first, so the first divisor reached wins; smaller and negative values fall
  // through to the plain number.
  for (const Unit& u : kUnits) {
    if (value < u.divisor) continue;
    // Hundredths, rounded half away from zero as a decimal "F2" does; 128 bits so that the largest
    // purses do not overflow on the way.
    const __int128 hundredths = (static_cast<__int128>(value) * 100 + u.divisor / 2) / u.divisor;
    // 12345678 gives 123 hundredths of ten million, so whole is 1 and cents is 23: "1.23 Cr".
    const auto whole = static_cast<int64_t>(hundredths / 100);
    const auto cents = static_cast<int64_t>(hundredths % 100);
    return std::to_string(whole) + "." + TwoDigits(cents) + (suffix == Suffix::Pot ? u.pot : u.board);
  }
  return std::to_string(value);
}

std::string RaceMoney::ConvertInTime(float timer) {
  if (!(timer > 0)) timer = 0;  // also NaN
  auto minutes = static_cast<int64_t>(std::floor(timer / 60));
  auto seconds = static_cast<int64_t>(std::nearbyint(std::fmod(timer, 60.0f)));
  // Minutes are floored but seconds rounded, so 119.6 first gives 1 and 60; the carry makes it "02
  // : 00".
  if (seconds >= 60) {
    ++minutes;
    seconds -= 60;
  }
  return TwoDigits(minutes) + " : " + TwoDigits(seconds);
}

int64_t RaceMoney::Prize(int64_t pot, int place) { return net::RaceRules::Prize(pot, place); }

int64_t RaceMoney::EntryFee(std::string_view roomName) { return net::RaceRules::EntryFee(roomName); }

}  // namespace game
