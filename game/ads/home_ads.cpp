/*
 * Fetches a promotion feed, downloads one entry's picture and shows it in a panel that can be
 * closed after a countdown. FetchAd drives the loading: without a feed it calls LoadFeed, which
 * calls FetchAd again on success, and then CheckPrority picks the entry to download. ShowCampaign
 * opens the panel only once isAdsLoad is set; before that it just starts the fetch. Update runs
 * the countdown, and CrossBtnPress closes the panel and, when entries take turns, fetches the next
 * one.
 */
#include "game/ads/home_ads.hpp"

#include <charconv>
#include <cmath>

#include "engine/core/application.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/object_api.hpp"
#include "engine/core/world.hpp"
#include "engine/platform/log.hpp"
#include "engine/platform/settings_store.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/raw_image.hpp"
#include "engine/ui/text.hpp"
#include "engine/web/url.hpp"
#include "engine/web/web_requests.hpp"
#include "game/ads/json_helper.hpp"
#include "game/core/pref_keys.hpp"
#include "game/menus/rate_us.hpp"

namespace game {

namespace {

struct Statics {
  engine::Ref<HomeAds> instance;
  bool adsOff = false;
  bool backPress = false;
};

Statics& State() { return engine::World::Current().Static<Statics>(); }

void Show(const engine::Ref<engine::GameObject>& o, bool on) {
  if (o) o->SetActive(on);
}

// An HTTP status of 400 or more counts as a failure even when isError is not set.
bool Failed(const engine::WebResponse& r) { return r.isError || r.responseCode >= 400; }

}  // namespace

engine::Ref<HomeAds>& HomeAds::instanceRef() { return State().instance; }
bool& HomeAds::AdsOff() { return State().adsOff; }
bool& HomeAds::isBackPress() { return State().backPress; }

const engine::MessageTable& HomeAds::Messages() const {
  static const engine::MessageTable table{{"ShowCampaign", &HomeAds::ShowCampaign},
                                          {"CrossBtnPress", &HomeAds::CrossBtnPress},
                                          {"TaskOnClick", &HomeAds::TaskOnClick},
                                          {"RatePopup", &HomeAds::RatePopup}};
  return table;
}

void HomeAds::RatePopup() {
  // The rating prompt is drawn by the menu scene that asked for it.
  if (auto* rate = engine::FindObjectOfType<RateUs>()) rate->RatePopup();
}

bool HomeAds::IsPackageName(std::string_view id) {
  // Two or more dot-separated parts, each a letter and then letters or digits.
  if (id.empty() || id.size() > 150) return false;
  int parts = 0;
  size_t start = 0;
  // The <= lets a trailing dot be caught: for "com." the last pass starts at 4, the size of the
  // text, finds an empty part and rejects the id.
  while (start <= id.size()) {
    const size_t dot = id.find('.', start);
    const std::string_view part =
        id.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start);
    if (part.empty()) return false;
    const auto letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
    if (!letter(part[0])) return false;
    for (char c : part)
      if (!letter(c) && !(c >= '0' && c <= '9')) return false;
    ++parts;
    if (dot == std::string_view::npos) break;
    start = dot + 1;
  }
  // "com.maker.game" has three parts and passes, while "game" has one and does not.
  return parts >= 2;
}

std::optional<HomeAds::Feed> HomeAds::ParseFeed(std::string_view text, std::string* error) {
  auto fail = [&](std::string why) -> std::optional<Feed> {
    if (error) *error = std::move(why);
    return std::nullopt;
  };
  // Exactly two underscores are accepted: "true_0_[...]" splits into "true", "0" and the array.
  // The JSON part therefore cannot contain an underscore.
  const size_t first = text.find('_');
  const size_t second = first == std::string_view::npos ? first : text.find('_', first + 1);
  if (second == std::string_view::npos) return fail("the feed has fewer than three parts");
  if (text.find('_', second + 1) != std::string_view::npos) return fail("the feed has more than three parts");
  Feed feed;
  feed.show = text.substr(0, first) == "true";
  const std::string_view number = text.substr(first + 1, second - first - 1);
  // The whole field has to be consumed, so "3x" fails although it starts with a number. "-1" does
  // parse here and is refused later by CheckPrority.
  const auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), feed.priority);
  if (ec != std::errc() || end != number.data() + number.size() || number.empty())
    return fail("the priority \"" + std::string(number) + "\" is not a whole number");
  std::string jsonError;
  auto ads = JsonHelper::FromJson(text.substr(second + 1), &jsonError);
  if (!ads) return fail(jsonError);
  for (auto& ad : *ads) {
    if (IsPackageName(ad.id)) {
      feed.ads.push_back(std::move(ad));
    } else {
      engine::LogWarning("promotion feed: the entry \"" + ad.name + "\" has no usable store id; it is left out");
    }
  }
  return feed;
}

std::string HomeAds::FeedUrl() const {
  return url_ + (ios_ ? ios_url : android_url) + engine::Url::EscapeDataString(app_id) + ".json";
}

std::string HomeAds::PictureUrl(const MyADS& ad) const {
  return url_ + img_android + engine::Url::EscapeDataString(ad.id) + ".jpg";
}

void HomeAds::Awake() {
  engine::Ref<HomeAds>& instance = instanceRef();
  if (instance && instance.get() != this) {
    engine::Destroy(&gameObject());
    return;
  }
  instance = this;
  // As a child of the "ads" object it persists with its parent; only a root object needs the call
  // itself.
  if (!gameObject().transform().parent()) engine::DontDestroyOnLoad(&gameObject());
}

void HomeAds::Status(const std::string& text) {
  if (auto* t = AdsStatus.get()) t->text = text;
}

void HomeAds::LoadFeed() {
  // Allows one feed request at a time; the callback clears the flag first, so a failed load can be
  // tried again by the next FetchAd.
  if (feedLoading_) return;
  feedLoading_ = true;
  engine::World::Current().GetSystem<engine::WebRequests>().Get(
      FeedUrl(),
      [this](const engine::WebResponse& r) {
        feedLoading_ = false;
        Status("Loading Jeson...");
        if (Failed(r)) {
          Status("Connection Error /Server");
          isJesonLoad = false;
          return;
        }
        std::string error;
        auto feed = ParseFeed(r.text, &error);
        if (!feed) {
          isJesonLoad = false;
          engine::LogWarning("Not get jeson ++ " + error);
          Status("Connection Error /Server File");
          return;
        }
        // Must be set before the FetchAd below, which would otherwise request the feed again
        // instead of going on to the picture.
        isJesonLoad = true;
        show_ads = feed->show;
        priority_ = feed->priority;
        Status("Jeson Loaded...");
        myAds = std::move(feed->ads);
        engine::LogInfo(std::to_string(myAds.size()) + "  .....Lenghts.....");
        FetchAd();
      },
      this);
}

// With priority 0 each call also advances the stored turn, so call it once per picture.
int HomeAds::CheckPrority() {
  const int count = static_cast<int>(myAds.size());
  if (count == 0) return -1;
  if (priority_ != 0) {
    if (priority_ < 0 || priority_ >= count) {
      engine::LogWarning("promotion feed: priority " + std::to_string(priority_) + " names no entry of " +
                         std::to_string(count));
      return -1;
    }
    return priority_;
  }
  int chosen = engine::Prefs::GetInt(PrefKeys::type, 0);
  // With three entries, successive calls return 0, 1 and 2 and store 1, 2 and 3. The stored 3 is
  // then out of range, so the next call starts again at 0. This also covers a feed that has become
  // shorter.
  if (chosen < 0 || chosen >= count) chosen = 0;
  engine::Prefs::SetInt(PrefKeys::type, chosen + 1);
  engine::Prefs::Save();
  return chosen;
}

void HomeAds::FetchAd() {
  if (!isJesonLoad) {
    LoadFeed();
    return;
  }
  if (!show_ads) return;
  Status("Loading ads from Sever....");
  // Tested before CheckPrority, so asking again during a download does not use up a turn.
  if (isChecking) return;
  const int index = CheckPrority();
  if (index < 0) {
    Status("No promotion to show");
    return;
  }
  if (!android_) return;
  // The picture callback keeps its own copy of the entry rather than a reference into myAds.
  const MyADS ad = myAds[static_cast<size_t>(index)];
  const std::string url = PictureUrl(ad);
  engine::LogInfo("Ad Loaded1000000 ::" + url);
  isChecking = true;
  engine::World::Current().GetSystem<engine::WebRequests>().GetTexture(
      url,
      [this, ad](const engine::WebResponse& r) {
        isChecking = false;
        // A successful response can still lack a texture, and the image may be gone by now; both
        // count as not loaded.
        if (Failed(r) || !r.texture || !AdsShowImg) {
          if (!Failed(r))
            engine::LogWarning("Fectch img not loadded... ++ " + (r.error.empty() ? "no picture" : r.error));
          isAdsLoad = false;
          Status("Ads Not Loaded. Connection Error/Server File ");
          return;
        }
        AdsShowImg->texture = r.texture;
        storeLink = "market://details?id=" + engine::Url::EscapeDataString(ad.id);
        if (auto* b = AdsShowImg->gameObject().GetComponent<engine::Button>()) {
          // Each picture adds a listener to the same button. Without this, one tap would run
          // TaskOnClick once for every picture loaded so far.
          b->onClick.UnsubscribeAll();
          b->onClick.AddListener(this, [this] { TaskOnClick(); });
        }
        isAdsLoad = true;
        Status("Ad Loaded....");
      },
      this);
}

bool HomeAds::panelShown() const { return MyAdsObjBg && MyAdsObjBg->activeInHierarchy(); }

// Opens nothing while a picture is downloading or missing. The panel does not open by itself when
// the picture arrives, so the caller has to ask again, as CampaignOpener does.
void HomeAds::ShowCampaign() {
  if (isChecking) {
    NativeAdRequest();
    return;
  }
  engine::LogInfo(std::string("feed ") + (isJesonLoad ? "loaded" : "not loaded") + "  :: 00Fetch::: picture " +
                  (isAdsLoad ? "ready" : "not ready"));
  if (!isAdsLoad) {
    NativeAdRequest();
    FetchAd();
    return;
  }
  // A repeated request leaves the open panel alone and does not restart its countdown.
  if (panelShown()) return;
  AdsOff() = true;
  Show(MyAdsObjBg, true);
  if (MyAdsObjBg && MyAdsObjBg->transform().childCount() > 0) {
    // Relies on the frame being the panel's first child and the picture the frame's first child.
    engine::Transform* frame = MyAdsObjBg->transform().GetChild(0);
    frame->gameObject().SetActive(true);
    if (frame->childCount() > 0) frame->GetChild(0)->gameObject().SetActive(true);
  }
  CampaignTimerLeft = kCloseAfter;
  isCampaignTimer = true;
  Show(TimerText ? engine::Ref<engine::GameObject>(&TimerText->gameObject()) : nullptr, true);
  if (TimerText) TimerText->text = "4";
  Show(CrossBtn, false);
}

void HomeAds::Update() {
  if (!isCampaignTimer) return;
  // Checked before the subtraction, so the close button replaces the timer on the frame after the
  // time left falls below 0.02 s.
  if (CampaignTimerLeft < kCountdownEnd) {
    isCampaignTimer = false;
    if (TimerText) TimerText->gameObject().SetActive(false);
    Show(CrossBtn, true);
    AdsOff() = false;
    return;
  }
  CampaignTimerLeft -= engine::World::Current().frameTime().unscaledDeltaTime();
  // Rounds up, so 3.2 s left reads "4" and 2.9 s reads "3"; the clamp keeps the last step from
  // going negative.
  if (TimerText) TimerText->text = std::to_string(static_cast<int>(std::ceil(std::max(0.0f, CampaignTimerLeft))) % 60);
}

void HomeAds::TaskOnClick() {
  // The link has to be opened first, because CrossBtnPress may clear it.
  if (!storeLink.empty()) engine::Application::OpenURL(storeLink);
  CrossBtnPress();
}

void HomeAds::CrossBtnPress() {
  isCampaignTimer = false;
  AdsOff() = false;
  Show(CrossBtn, false);
  Show(MyAdsObjBg, false);
  // When entries take turns, the shown picture is dropped and the next one is fetched right away.
  // With a fixed priority it stays loaded for the next ShowCampaign.
  if (priority_ == 0) {
    isAdsLoad = false;
    storeLink.clear();
    FetchAd();
  }
  NativeAdRequest();
}

void HomeAds::NativeAdRequest() {
  if (!isBackPress()) return;
  // Cleared before sending, so one press of the exit button leads to one message at most.
  isBackPress() = false;
  if (ads) ads->SendMessage("showFbNativeAd");
}

}  // namespace game
