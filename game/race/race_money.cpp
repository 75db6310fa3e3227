#include "game/race/race_money.hpp"

#include <charconv>
#include <cmath>
#include <limits>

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
  for (const Unit& u : kUnits) {
    if (value < u.divisor) continue;
    // Hundredths, rounded half away from zero as a decimal "F2" does; 128 bits so that the largest
    // purses do not overflow on the way.
    const __int128 hundredths = (static_cast<__int128>(value) * 100 + u.divisor / 2) / u.divisor;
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
  if (seconds >= 60) {
    ++minutes;
    seconds -= 60;
  }
  return TwoDigits(minutes) + " : " + TwoDigits(seconds);
}

int64_t RaceMoney::Prize(int64_t pot, int place) {
  static constexpr float kShares[] = {0.5f, 0.25f, 0.15f, 0.1f};
  if (place < 0 || place >= 4) return 0;
  const float amount = static_cast<float>(pot) * kShares[place];
  return static_cast<int64_t>(std::nearbyint(amount));  // the default rounding: half to even
}

int64_t RaceMoney::EntryFee(std::string_view roomName) {
  int64_t fee = 0;
  const char* end = roomName.data() + roomName.size();
  auto [ptr, ec] = std::from_chars(roomName.data(), end, fee);
  if (roomName.empty() || ec != std::errc() || ptr != end || fee <= 0 || fee > std::numeric_limits<int64_t>::max() / 5)
    return kLowestFee;
  return fee;
}

}  // namespace game
