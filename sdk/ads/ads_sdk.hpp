#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace engine {
class World;
}

namespace sdk::ads {

// What every ad request carries.
struct AdRequest {
  std::vector<std::string> testDevices;
  std::vector<std::string> keywords;
  std::string gender;
  int birthYear = 0, birthMonth = 0, birthDay = 0;
  bool childDirected = false;
  std::map<std::string, std::string> extras;
};

enum class BannerSize { Standard, Smart };
enum class BannerPosition { Top, Bottom };

// The banner, interstitial and rewarded-video SDK. One interstitial, one rewarded video and one
// banner at a time: loading a new one replaces the old. Notifications run later on the main
// thread of the world the SDK belongs to, never inside the call that caused them.
class AdsSdk {
 public:
  struct InterstitialEvents {
    std::function<void()> loaded;
    std::function<void(const std::string&)> failedToLoad;
    std::function<void()> opened;
    std::function<void()> closed;
  };
  struct RewardedEvents {
    std::function<void()> loaded;
    std::function<void(const std::string&)> failedToLoad;
    std::function<void()> opening;
    std::function<void(const std::string&)> failedToShow;
    std::function<void(double amount, const std::string& type)> earned;
    std::function<void()> closed;
  };
  struct BannerEvents {
    std::function<void()> loaded;
    std::function<void(const std::string&)> failedToLoad;
  };

  virtual ~AdsSdk() = default;

  virtual void Initialize(const std::string& appId) = 0;
  virtual void SetAppPauseOnBackground(bool pause) = 0;

  virtual void LoadInterstitial(const std::string& unitId, const AdRequest& request, InterstitialEvents events) = 0;
  virtual bool IsInterstitialLoaded() const = 0;
  virtual void ShowInterstitial() = 0;
  virtual void DestroyInterstitial() = 0;
  // Takes a shown interstitial down, where the SDK can (the game has moved on under it).
  virtual void DismissInterstitial() {}

  virtual void LoadRewarded(const std::string& unitId, const AdRequest& request, RewardedEvents events) = 0;
  virtual bool IsRewardedLoaded() const = 0;
  virtual void ShowRewarded() = 0;

  virtual void LoadBanner(const std::string& unitId, BannerSize size, BannerPosition position, const AdRequest& request,
                          BannerEvents events) = 0;
  virtual void DestroyBanner() = 0;

  // The SDK of the world current on this thread (the local one unless another was installed).
  static AdsSdk& Current();
  static void Install(engine::World& world, std::unique_ptr<AdsSdk> sdk);
};

// The second, video-only SDK: placements by name ("" is the default placement).
class VideoAdsSdk {
 public:
  enum class ShowResult { Failed, Skipped, Finished };
  static constexpr const char* kRewardedPlacement = "rewardedVideo";

  virtual ~VideoAdsSdk() = default;
  virtual bool IsReady(const std::string& placement = {}) const = 0;
  // `done` runs once, later, with how the video ended.
  virtual void Show(const std::string& placement, std::function<void(ShowResult)> done) = 0;

  static VideoAdsSdk& Current();
  static void Install(engine::World& world, std::unique_ptr<VideoAdsSdk> sdk);
};

}  // namespace sdk::ads
