/*
 * Fakes two ad SDK interfaces without playing anything. Load and show calls only update counters,
 * flags and stored handlers, then return. The test later plays the SDK's part through the Finish
 * and End methods, which run the stored handlers synchronously. Fields are public so a test can
 * preset readiness and read back what was asked for.
 */
#pragma once
// Ad SDKs whose outcomes a test decides: loads finish, videos end and rewards come when the test
// says so, and every call is counted.

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "sdk/ads/ads_sdk.hpp"

namespace adstest {

class ScriptedAdsSdk : public sdk::ads::AdsSdk {
 public:
  int initialized = 0, interstitialLoads = 0, interstitialShows = 0, rewardedLoads = 0, rewardedShows = 0;
  int bannerLoads = 0, bannerDestroys = 0;
  bool interstitialLoaded = false, rewardedLoaded = false;
  sdk::ads::BannerSize lastBannerSize = sdk::ads::BannerSize::Standard;
  sdk::ads::BannerPosition lastBannerPosition = sdk::ads::BannerPosition::Top;
  sdk::ads::AdRequest lastRequest;
  InterstitialEvents interstitial;
  RewardedEvents rewarded;

  void Initialize(const std::string&) override { ++initialized; }
  void SetAppPauseOnBackground(bool) override {}
  // The load stays pending until FinishInterstitialLoad. A second load replaces the handlers of
  // the first.
  void LoadInterstitial(const std::string&, const sdk::ads::AdRequest& r, InterstitialEvents e) override {
    ++interstitialLoads;
    interstitialLoaded = false;
    lastRequest = r;
    interstitial = std::move(e);
  }
  bool IsInterstitialLoaded() const override { return interstitialLoaded; }
  // Without a loaded ad the call is ignored and not counted. Showing uses the ad up, so the next
  // show needs another finished load.
  void ShowInterstitial() override {
    if (!interstitialLoaded) return;
    interstitialLoaded = false;
    ++interstitialShows;
  }
  void DestroyInterstitial() override { interstitialLoaded = false; }
  void LoadRewarded(const std::string&, const sdk::ads::AdRequest&, RewardedEvents e) override {
    ++rewardedLoads;
    rewardedLoaded = false;
    rewarded = std::move(e);
  }
  bool IsRewardedLoaded() const override { return rewardedLoaded; }
  // Counts the call even when nothing is loaded, unlike ShowInterstitial.
  void ShowRewarded() override {
    rewardedLoaded = false;
    ++rewardedShows;
  }
  // The banner events are not kept, so no banner handler runs.
  void LoadBanner(const std::string&, sdk::ads::BannerSize size, sdk::ads::BannerPosition position,
                  const sdk::ads::AdRequest&, BannerEvents) override {
    ++bannerLoads;
    lastBannerSize = size;
    lastBannerPosition = position;
  }
  void DestroyBanner() override { ++bannerDestroys; }

  // The pending interstitial finished loading (or failed to).
  void FinishInterstitialLoad(bool ok) {
    // The flag is set before the handler runs, so a handler that shows the ad at once finds it
    // loaded.
    interstitialLoaded = ok;
    if (ok && interstitial.loaded) interstitial.loaded();
    if (!ok && interstitial.failedToLoad) interstitial.failedToLoad("No fill");
  }
  void FinishRewardedLoad() {
    rewardedLoaded = true;
    if (rewarded.loaded) rewarded.loaded();
  }
  // The shown rewarded video ends: watched to the end (the reward comes first) or closed early.
  void EndRewarded(bool watched) {
    if (watched && rewarded.earned) rewarded.earned(10, "coins");
    if (rewarded.closed) rewarded.closed();
  }
};

class ScriptedVideoAdsSdk : public sdk::ads::VideoAdsSdk {
 public:
  std::map<std::string, bool> ready;  // by placement; "" is the default one
  std::vector<std::string> shown;
  std::function<void(ShowResult)> pending;

  bool IsReady(const std::string& placement = {}) const override {
    // A placement missing from the map counts as not ready.
    auto it = ready.find(placement);
    return it != ready.end() && it->second;
  }
  void Show(const std::string& placement, std::function<void(ShowResult)> done) override {
    shown.push_back(placement);
    pending = std::move(done);
  }
  void End(ShowResult result) {
    // Taken out before the call because the handler may call Show again; clearing the field
    // afterwards would wipe the new handler. A second End without a Show in between does nothing.
    auto done = std::move(pending);
    pending = nullptr;
    if (done) done(result);
  }
};

}  // namespace adstest
