#pragma once
#include <array>
#include <cstdint>

namespace net {

// The horses of the shop and their prices in coins of the purse, known alike to the client that
// sells them and to the server that records each purchase. Horse 0 is everyone's from the start.
struct HorseCatalogue {
  static constexpr std::int32_t Count = 9;  // horses 0-8
  static constexpr std::array<std::int64_t, Count> Prices = {0,      1000,    10000,   50000,  100000,
                                                             500000, 1000000, 5000000, 8000000};

  // Whether `horse` is one the shop sells (1-8).
  static constexpr bool ForSale(std::int32_t horse) { return horse >= 1 && horse < Count; }
  static constexpr std::int64_t Price(std::int32_t horse) {
    return horse >= 0 && horse < Count ? Prices[static_cast<std::size_t>(horse)] : 0;
  }
};

}  // namespace net
