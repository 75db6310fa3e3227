#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "sdk/ads/ads_sdk.hpp"

namespace sdk::ads {

// How the local stand-ins behave: whether ads are there at all and how long things take. Read
// from the text resource "ads_standin" (assets/ads_standin.json); what it leaves out keeps the
// defaults below.
struct LocalAdsConfig {
  bool fill = true;                  // interstitials, rewarded videos and banners load
  bool videoReady = true;            // the second SDK's placements are ready
  float loadSeconds = 0.8f;          // an ad takes this long to load
  float interstitialCloseAfter = 3;  // Close is offered after this
  float videoSeconds = 8;            // a video plays this long
  float videoSkipAfter = 3;          // Skip is offered after this
  std::string rewardType = "coins";  // what the first SDK says its reward is
  double rewardAmount = 10;

  // Returns the problem found, or nothing (and then `out` holds the settings).
  static std::optional<std::string> Parse(std::string_view json, LocalAdsConfig& out);
  // The settings of the current world's "ads_standin" resource, or the defaults.
  static LocalAdsConfig FromResources();
};

// The first SDK on this machine: its ads are overlays of LocalAdsView.
class LocalAdsSdk : public AdsSdk {
 public:
  explicit LocalAdsSdk(LocalAdsConfig config);
  ~LocalAdsSdk() override;

  void Initialize(const std::string& appId) override;
  void SetAppPauseOnBackground(bool) override {}
  void LoadInterstitial(const std::string& unitId, const AdRequest& request, InterstitialEvents events) override;
  bool IsInterstitialLoaded() const override { return interstitial_ == State::Loaded; }
  void ShowInterstitial() override;
  void DestroyInterstitial() override;
  void DismissInterstitial() override;
  void LoadRewarded(const std::string& unitId, const AdRequest& request, RewardedEvents events) override;
  bool IsRewardedLoaded() const override { return rewarded_ == State::Loaded; }
  void ShowRewarded() override;
  void LoadBanner(const std::string& unitId, BannerSize size, BannerPosition position, const AdRequest& request,
                  BannerEvents events) override;
  void DestroyBanner() override;

  LocalAdsConfig& config() { return config_; }

 private:
  enum class State { None, Loading, Loaded };
  LocalAdsConfig config_;
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
  State interstitial_ = State::None, rewarded_ = State::None;
  unsigned interstitialGen_ = 0, rewardedGen_ = 0, bannerGen_ = 0;
  InterstitialEvents interstitialEvents_;
  RewardedEvents rewardedEvents_;
};

// The second SDK on this machine.
class LocalVideoAdsSdk : public VideoAdsSdk {
 public:
  explicit LocalVideoAdsSdk(LocalAdsConfig config) : config_(std::move(config)) {}
  bool IsReady(const std::string& placement = {}) const override;
  void Show(const std::string& placement, std::function<void(ShowResult)> done) override;
  LocalAdsConfig& config() { return config_; }

 private:
  LocalAdsConfig config_;
};

}  // namespace sdk::ads
