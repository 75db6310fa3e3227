/*
 * Stands in for both ad SDKs with timers and overlays: a load is a delay that ends in loaded or
 * failedToLoad as the settings say, and a show hands the ad to LocalAdsView, whose outcome becomes
 * the closing notifications. Each world keeps its own pair of SDKs, made on first use by Current
 * where Install has put none. An interstitial or rewarded video must be loaded before it is shown,
 * and showing uses it up.
 */
#include "sdk/ads/local_ads_sdk.hpp"

#include <nlohmann/json.hpp>

#include "engine/core/world.hpp"
#include "engine/platform/log.hpp"
#include "engine/platform/resources.hpp"
#include "sdk/ads/local_ads_view.hpp"

namespace sdk::ads {

namespace {

struct Installed {
  std::unique_ptr<AdsSdk> ads;
  std::unique_ptr<VideoAdsSdk> video;
};

// The timer sits in the view, which may outlive an SDK replaced through Install, while f holds a
// bare `this`. The weak token keeps f from running on a destroyed SDK.
template <class F>
void Later(const std::shared_ptr<int>& alive, float seconds, F f) {
  std::weak_ptr<int> token = alive;
  LocalAdsView::Get().After(seconds, [token, f = std::move(f)]() mutable {
    if (token.lock()) f();
  });
}

// Events may be left unset; calling an empty std::function would throw.
template <class F, class... A>
void Call(const F& f, A&&... a) {
  if (f) f(std::forward<A>(a)...);
}

}  // namespace

// Works on a copy that starts from the defaults and writes `out` only when every check passed, so
// a failed parse leaves `out` as it was.
std::optional<std::string> LocalAdsConfig::Parse(std::string_view json, LocalAdsConfig& out) {
  LocalAdsConfig c;
  try {
    const auto j = nlohmann::json::parse(json);
    if (!j.is_object()) return "the ad stand-in settings are not a JSON object";
    auto seconds = [&](const char* key, float& into) -> std::optional<std::string> {
      if (!j.contains(key)) return std::nullopt;
      // Both ends count: 0 and 600 pass, -1 is refused. The type is tested first because
      // get<double> throws on a string.
      if (!j[key].is_number() || j[key].get<double>() < 0 || j[key].get<double>() > 600)
        return std::string(key) + " must be a number of seconds from 0 to 600";
      into = j[key].get<float>();
      return std::nullopt;
    };
    auto flag = [&](const char* key, bool& into) -> std::optional<std::string> {
      if (!j.contains(key)) return std::nullopt;
      if (!j[key].is_boolean()) return std::string(key) + " must be true or false";
      into = j[key].get<bool>();
      return std::nullopt;
    };
    // All the checks run while the list is built; the loop then reports the first problem in this
    // order.
    for (auto err : {flag("fill", c.fill), flag("videoReady", c.videoReady), seconds("loadSeconds", c.loadSeconds),
                     seconds("interstitialCloseAfter", c.interstitialCloseAfter),
                     seconds("videoSeconds", c.videoSeconds), seconds("videoSkipAfter", c.videoSkipAfter)})
      if (err) return err;
  } catch (const nlohmann::json::exception& e) {
    return std::string("the ad stand-in settings do not read as JSON: ") + e.what();
  }
  out = c;
  return std::nullopt;
}

LocalAdsConfig LocalAdsConfig::FromResources() {
  LocalAdsConfig c;
  // A missing resource gives the defaults silently; a bad one is logged, and c still holds the
  // defaults.
  if (auto text = engine::World::Current().resources().LoadText("ads_standin")) {
    if (auto err = Parse(*text, c)) engine::LogWarning("ads_standin: " + *err + "; using the defaults");
  }
  return c;
}

AdsSdk& AdsSdk::Current() {
  auto& slot = engine::World::Current().Static<Installed>();
  if (!slot.ads) slot.ads = std::make_unique<LocalAdsSdk>(LocalAdsConfig::FromResources());
  return *slot.ads;
}

// Destroys the SDK held before, so references from Current do not survive it. Installing null
// empties the slot, and the next Current makes a local SDK again.
void AdsSdk::Install(engine::World& world, std::unique_ptr<AdsSdk> sdk) {
  world.Static<Installed>().ads = std::move(sdk);
}

VideoAdsSdk& VideoAdsSdk::Current() {
  auto& slot = engine::World::Current().Static<Installed>();
  if (!slot.video) slot.video = std::make_unique<LocalVideoAdsSdk>(LocalAdsConfig::FromResources());
  return *slot.video;
}

void VideoAdsSdk::Install(engine::World& world, std::unique_ptr<VideoAdsSdk> sdk) {
  world.Static<Installed>().video = std::move(sdk);
}

LocalAdsSdk::LocalAdsSdk(LocalAdsConfig config) : config_(std::move(config)) {}
LocalAdsSdk::~LocalAdsSdk() = default;

void LocalAdsSdk::Initialize(const std::string& appId) { engine::LogInfo("ads stand-in ready for " + appId); }

void LocalAdsSdk::LoadInterstitial(const std::string&, const AdRequest&, InterstitialEvents events) {
  interstitialEvents_ = std::move(events);
  interstitial_ = State::Loading;
  // Only the newest load reports: call twice within the 0.8 s default and the first timer,
  // carrying 1, finds 2 here and does nothing.
  const unsigned gen = ++interstitialGen_;
  Later(alive_, config_.loadSeconds, [this, gen] {
    if (gen != interstitialGen_ || interstitial_ != State::Loading) return;
    if (!config_.fill) {
      interstitial_ = State::None;
      Call(interstitialEvents_.failedToLoad, std::string("No fill"));
      return;
    }
    interstitial_ = State::Loaded;
    Call(interstitialEvents_.loaded);
  });
}

void LocalAdsSdk::ShowInterstitial() {
  if (interstitial_ != State::Loaded) return;
  interstitial_ = State::None;
  Call(interstitialEvents_.opened);
  const std::weak_ptr<int> token = alive_;
  // The outcome does not matter here: closed also comes when the view was busy and never showed
  // this ad.
  LocalAdsView::Get().Present(LocalAdsView::Kind::Interstitial, config_.interstitialCloseAfter, 0,
                              [this, token](LocalAdsView::Outcome) {
                                if (token.lock()) Call(interstitialEvents_.closed);
                              });
}

// The new number silences a load still under way. An overlay already on screen stays up.
void LocalAdsSdk::DestroyInterstitial() {
  interstitial_ = State::None;
  ++interstitialGen_;
}

void LocalAdsSdk::DismissInterstitial() { LocalAdsView::Get().DismissInterstitial(); }

void LocalAdsSdk::LoadRewarded(const std::string&, const AdRequest&, RewardedEvents events) {
  rewardedEvents_ = std::move(events);
  rewarded_ = State::Loading;
  const unsigned gen = ++rewardedGen_;
  Later(alive_, config_.loadSeconds, [this, gen] {
    if (gen != rewardedGen_ || rewarded_ != State::Loading) return;
    if (!config_.fill) {
      rewarded_ = State::None;
      Call(rewardedEvents_.failedToLoad, std::string("No fill"));
      return;
    }
    rewarded_ = State::Loaded;
    Call(rewardedEvents_.loaded);
  });
}

void LocalAdsSdk::ShowRewarded() {
  if (rewarded_ != State::Loaded) {
    Later(alive_, 0, [this] { Call(rewardedEvents_.failedToShow, std::string("The video is not loaded")); });
    return;
  }
  rewarded_ = State::None;
  Call(rewardedEvents_.opening);
  const std::weak_ptr<int> token = alive_;
  LocalAdsView::Get().Present(LocalAdsView::Kind::Video, config_.videoSkipAfter, config_.videoSeconds,
                              [this, token](LocalAdsView::Outcome outcome) {
                                if (!token.lock()) return;
                                // Earned comes before closed, and only for a video watched to its
                                // length. With the defaults, Skip at 5 s of 8 gives closed alone;
                                // closing at 9 s gives earned with 10 "coins", then closed.
                                if (outcome == LocalAdsView::Outcome::Finished)
                                  Call(rewardedEvents_.earned, config_.rewardAmount, config_.rewardType);
                                Call(rewardedEvents_.closed);
                              });
}

void LocalAdsSdk::LoadBanner(const std::string&, BannerSize, BannerPosition position, const AdRequest&,
                             BannerEvents events) {
  // A banner needs no show call: it appears once loaded. One already up stays while the next
  // loads, and also if that load fails.
  const unsigned gen = ++bannerGen_;
  Later(alive_, config_.loadSeconds, [this, gen, position, events = std::move(events)] {
    if (gen != bannerGen_) return;
    if (!config_.fill) {
      Call(events.failedToLoad, std::string("No fill"));
      return;
    }
    LocalAdsView::Get().ShowBanner(position == BannerPosition::Bottom);
    Call(events.loaded);
  });
}

void LocalAdsSdk::DestroyBanner() {
  // Without the new number a banner still loading would appear after its destruction.
  ++bannerGen_;
  LocalAdsView::Get().HideBanner();
}

bool LocalVideoAdsSdk::IsReady(const std::string&) const { return config_.videoReady; }

void LocalVideoAdsSdk::Show(const std::string&, std::function<void(ShowResult)> done) {
  if (!config_.videoReady) {
    // The callback holds nothing of this SDK, so it needs no token.
    LocalAdsView::Get().After(0, [done = std::move(done)] { Call(done, ShowResult::Failed); });
    return;
  }
  LocalAdsView::Get().Present(
      LocalAdsView::Kind::Video, config_.videoSkipAfter, config_.videoSeconds,
      [done = std::move(done)](LocalAdsView::Outcome outcome) {
        // Closed, which the view reports when it was busy with another ad, counts as Skipped too.
        Call(done, outcome == LocalAdsView::Outcome::Finished ? ShowResult::Finished : ShowResult::Skipped);
      });
}

}  // namespace sdk::ads
