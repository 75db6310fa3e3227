#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/event.hpp"
#include "engine/core/ref.hpp"

namespace engine {
class GameObject;
}

namespace sdk::ads {
class AdsSdk;
class VideoAdsSdk;
struct AdRequest;
}  // namespace sdk::ads

namespace game {

class HomeAds;

// The one ad component, on the persistent "ads" object: it turns the request codes of the race
// HUD and the main menu into ad placements of the two ad SDKs, and pays a finished rewarded video
// with OnCoinPurchaseCall(2000).
//
// Codes: 1 interstitial (loaded now, shown when loaded), 4 rewarded video, 5 campaign video,
// 6 the rating prompt, 7 the loading ad of the first Play; any other code does nothing.
//
// An interstitial never opens while the player is in a room or being matched into one: the
// loading ad (7) shows within the first Play's wait or not at all, and a late interstitial is
// dropped from the moment matchmaking starts until the player is back in the menu.
class AdsCallingScript : public engine::Component {
 public:
  static constexpr float kOverlayBefore = 1.5f;  // the overlay before an interstitial
  static constexpr float kOverlayAfter = 0.5f;   // and after it opened
  static constexpr float kCountdownEnd = 0.02f;
  static constexpr float kLoadingAdWindow = 1.5f;  // the first Play's wait before matchmaking
  static constexpr int64_t kVideoCoins = 2000;

  std::string appId, BannerId, interId, RwrdVideoId;
  bool useIntertitial = true;
  bool useRwrdVideo = true;
  bool isSmartBanner = false;
  bool Banner_onDown = true;
  engine::Ref<engine::GameObject> popUp_;  // the overlay shown just before an interstitial
  bool isSimpleCall_ = false;
  bool isFirstTimer = false;
  float timeLeft = kOverlayBefore;
  bool isSectimer = false;
  float timeLeft2 = kOverlayAfter;
  engine::Ref<HomeAds> myCampaign;
  // The SDKs; the current world's when not set.
  sdk::ads::AdsSdk* firstSdk = nullptr;
  sdk::ads::VideoAdsSdk* secondSdk = nullptr;

  static engine::Ref<AdsCallingScript>& instanceRef();
  // The reward for a finished rewarded video, in coins (one event per client world).
  static engine::Event<int64_t>& OnCoinPurchaseCall();

  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;
  const engine::MessageTable& Messages() const override;

  void OnAdsCall(int32_t code);
  void ShowSimpleAd() { OnAdsCall(1); }
  void ShowRewardedAd() { OnAdsCall(4); }
  void ShowCampaign() { OnAdsCall(5); }
  void ShowBanner();
  void HideBanner();
  void ChangeBannerPosi() { Banner_onDown = !Banner_onDown; }
  void CreateAndLoadRewardedAd();
  // The preloaded interstitial, if it has loaded.
  void ShowInterstitial();
  // The first SDK's rewarded video if it has loaded, else a load for next time.
  void ShowRewardedVideo();

  // Also take codes from `calls` (the main menu's event), until destroyed.
  void ListenTo(engine::Event<int32_t>& calls);

  // Whether an interstitial may not open now: the player is in a room or being matched.
  bool Blocked() const;

 private:
  sdk::ads::AdsSdk& First() const;
  sdk::ads::VideoAdsSdk& Second() const;
  static sdk::ads::AdRequest Request();
  void LoadInterstitial();
  void StartOverlay();
  void EndOverlay();
  void ShowVideo(const std::string& placement);
  void WatchScenes();

  std::vector<engine::Subscription> subs_;
  bool matchmaking_ = false;
  double loadingAdUntil_ = -1;  // real time by which the loading ad must have opened
  uint64_t sceneLoads_ = 0;
  bool started_ = false;
};

}  // namespace game
