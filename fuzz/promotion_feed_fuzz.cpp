// The cross-promotion feed as the client reads it ("true_0_[{"name":..,"id":..}]"): a feed that
// reads keeps only entries with a store package id, and its JSON part read alone gives at least
// those entries.
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/fuzz_check.hpp"
#include "fuzz/quiet_world.hpp"
#include "game/ads/home_ads.hpp"
#include "game/ads/json_helper.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  QuietWorld();
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::string error;
  const auto feed = game::HomeAds::ParseFeed(text, &error);
  if (!feed) {
    FUZZ_CHECK(!error.empty());
  } else {
    for (const auto& ad : feed->ads) FUZZ_CHECK(game::HomeAds::IsPackageName(ad.id));
    const auto ads = game::JsonHelper::FromJson(text.substr(text.find('_', text.find('_') + 1) + 1));
    FUZZ_CHECK(ads && ads->size() >= feed->ads.size());
  }
  // The array alone, as the helper reads it for any caller.
  std::string arrayError;
  const auto ads = game::JsonHelper::FromJson(text, &arrayError);
  FUZZ_CHECK(ads.has_value() == arrayError.empty());
  return 0;
}
