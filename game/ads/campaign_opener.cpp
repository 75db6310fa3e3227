/*
 * Asks for the promotion panel and, if it did not open, watches from Update until a picture is
 * ready or the wait runs out.
 */
#include "game/ads/campaign_opener.hpp"

#include "engine/core/world.hpp"
#include "game/ads/home_ads.hpp"

namespace game {

void CampaignOpener::Open() {
  HomeAds* home = HomeAds::instanceRef().get();
  if (!home) return;
  home->ShowCampaign();
  waitLeft_ = home->panelShown() ? 0 : kWaitSeconds;
}

void CampaignOpener::Update() {
  if (waitLeft_ <= 0) return;
  waitLeft_ -= engine::World::Current().frameTime().unscaledDeltaTime();
  HomeAds* home = HomeAds::instanceRef().get();
  if (!home) {
    waitLeft_ = 0;
    return;
  }
  // ShowCampaign opens nothing while a picture request is running, so isChecking must be clear
  // too.
  if (home->isAdsLoad && !home->isChecking) {
    waitLeft_ = 0;
    home->ShowCampaign();
  }
}

}  // namespace game
