#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "net/race_rules.hpp"

namespace game {

// The money and time texts of the race HUD and the result board, and the prize rule that the
// pay-out and the board share so that the board always shows what is paid.
class RaceMoney {
 public:
  // The suffixes of the amount texts: the HUD's pot carries a " $" after the unit, the board's rows
  // and the menu do not.
  enum class Suffix { Board, Pot };

  // Below 100000 the plain integer; above, hundreds of thousands (" Lac"), ten millions (" Cr") or
  // thousands of millions (" Bn") with two decimals, rounded half away from zero.
  static std::string ConDecimal(int64_t value, Suffix suffix = Suffix::Board);

  // "MM : SS" of a time in seconds, the seconds rounded half to even. A reading that rounds up to a
  // whole minute shows as that minute ("01 : 00", never "00 : 60"); negative times show as 0.
  static std::string ConvertInTime(float timer);

  // The server pays by the same rule (net::RaceRules).
  // The share of the pot for a 0-based place: 50, 25, 15 and 10 per cent for the first four,
  // nothing for the rest. Computed in single precision and rounded half to even.
  static int64_t Prize(int64_t pot, int place);

  // The entry fee of a room, which is named after it; a name that is not a positive decimal number
  // that five fees fit in (a custom room) is priced as the lowest tier.
  static int64_t EntryFee(std::string_view roomName);
  static constexpr int64_t kLowestFee = net::RaceRules::LowestFee;
};

}  // namespace game
