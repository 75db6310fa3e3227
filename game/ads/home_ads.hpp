#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/ref.hpp"
#include "game/ads/my_ads.hpp"

namespace engine {
class GameObject;
class RawImage;
class Text;
}  // namespace engine

namespace game {

// The makers' promotion of their other apps, on a child of the persistent "ads" object: a feed
// says whether to promote and which apps; each app's picture is shown full screen with a close
// button offered after a 4-second countdown (real time), and a tap on the picture opens the app's
// store page. When the feed names no fixed entry the apps take turns, by the stored `type`.
//
// The feed is the text "true" (or anything else: off), "_", a priority (0: take turns; p > 0:
// always entry p), "_", and a JSON array of {"name", "id"} records. Its entries are checked: an
// id must be a store package name (letters, digits and dots, like com.maker.game), a priority
// must name an entry, and an empty list shows nothing.
class HomeAds : public engine::Component {
 public:
  static constexpr float kCloseAfter = 4;
  static constexpr float kCountdownEnd = 0.02f;

  struct Feed {
    bool show = false;
    int32_t priority = 0;
    std::vector<MyADS> ads;
  };

  std::string url_;  // base address of the feed server; ends in "ad_images/"
  bool ios_ = false;
  bool android_ = true;  // this desktop game takes the Android pictures
  std::string android_url = "json_android/";
  std::string ios_url = "json_ios/";
  std::string img_android = "android_Landscape/";
  std::string app_id;
  bool show_ads = false;
  int32_t priority_ = 0;
  std::vector<MyADS> myAds;
  bool isJesonLoad = false;
  bool isChecking = false;
  bool isAdsLoad = false;
  std::string storeLink;
  engine::Ref<engine::Text> AdsStatus;
  engine::Ref<engine::RawImage> AdsShowImg;  // with a button
  engine::Ref<engine::GameObject> MyAdsObjBg;
  engine::Ref<engine::GameObject> CrossBtn;
  engine::Ref<engine::Text> TimerText;
  bool isCampaignTimer = false;
  float CampaignTimerLeft = kCloseAfter;
  engine::Ref<engine::GameObject> ads;  // receiver of the native-ad request

  static engine::Ref<HomeAds>& instanceRef();
  // Set while the panel is up and its close button not yet offered.
  static bool& AdsOff();
  // Set by the main menu's exit button; consumed by the native-ad request.
  static bool& isBackPress();

  // Reads a feed; nothing, with `error` set, when it does not read. Entries whose id is not a
  // package name are left out (and logged).
  static std::optional<Feed> ParseFeed(std::string_view text, std::string* error = nullptr);
  static bool IsPackageName(std::string_view id);
  std::string FeedUrl() const;
  std::string PictureUrl(const MyADS& ad) const;

  void Awake() override;
  void Update() override;
  const engine::MessageTable& Messages() const override;

  void ShowCampaign();
  void CrossBtnPress();
  // "RatePopup": hands the request to the rating prompt of the current scene.
  void RatePopup();
  void TaskOnClick();

  // The entry to show next, or -1 when there is none.
  int CheckPrority();
  void FetchAd();
  bool panelShown() const;

 private:
  void LoadFeed();
  void Status(const std::string& text);
  void NativeAdRequest();

  bool feedLoading_ = false;
};

}  // namespace game
