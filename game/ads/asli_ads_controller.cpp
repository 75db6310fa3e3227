/*
 * Gives each engine world its own OnCoinPurchaseCall event, separate from the one that
 * AdsCallingScript raises.
 */
#include "game/ads/asli_ads_controller.hpp"

#include "engine/core/world.hpp"

namespace game {

namespace {
struct Statics {
  engine::Event<int64_t> OnCoinPurchaseCall;
};
}  // namespace

engine::Event<int64_t>& asliAdsController::OnCoinPurchaseCall() {
  return engine::World::Current().Static<Statics>().OnCoinPurchaseCall;
}

}  // namespace game
