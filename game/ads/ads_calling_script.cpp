/*
 * Turns numeric ad requests into calls on two ad SDKs and raises a coin event when a rewarded
 * video is finished. Start subscribes to the request events and preloads ads, and OnAdsCall then
 * routes the codes. A requested interstitial passes through an overlay driven by Update: one
 * countdown, the ad, then a second countdown before the overlay closes. isSimpleCall_ ties a
 * request to its asynchronous load, and Blocked is asked again after the first countdown because a
 * match can begin meanwhile. The instance and the coin event live in the current World.
 */
#include "game/ads/ads_calling_script.hpp"

#include <sstream>

#include "engine/core/game_object.hpp"
#include "engine/core/object_api.hpp"
#include "engine/core/world.hpp"
#include "engine/platform/log.hpp"
#include "game/ads/home_ads.hpp"
#include "game/ads/menu_ads_seam.hpp"
#include "game/core/game_manager.hpp"
#include "game/race/ui_controller.hpp"
#include "game/rooms/room_manager.hpp"
#include "game/scenes/scene_list.hpp"
#include "sdk/ads/ads_sdk.hpp"

namespace game {

namespace {

struct Statics {
  engine::Ref<AdsCallingScript> instance;
  engine::Event<int64_t> OnCoinPurchaseCall;
};

// Unscaled time, so the loading ad's deadline keeps running when the game's time scale changes.
double RealNow() { return engine::World::Current().frameTime().unscaledTime(); }

}  // namespace

engine::Ref<AdsCallingScript>& AdsCallingScript::instanceRef() {
  return engine::World::Current().Static<Statics>().instance;
}

engine::Event<int64_t>& AdsCallingScript::OnCoinPurchaseCall() {
  return engine::World::Current().Static<Statics>().OnCoinPurchaseCall;
}

const engine::MessageTable& AdsCallingScript::Messages() const {
  static const engine::MessageTable table{{"HideBanner", &AdsCallingScript::HideBanner},
                                          {"ShowAd", &AdsCallingScript::ShowSimpleAd},
                                          {"ShowInterstitial", &AdsCallingScript::ShowInterstitial},
                                          {"ShowRewardedAd", &AdsCallingScript::ShowRewardedAd},
                                          {"ShowCampaign", &AdsCallingScript::ShowCampaign}};
  return table;
}

// A pointer set on the component takes precedence over the current world's SDK; Second follows the
// same rule.
sdk::ads::AdsSdk& AdsCallingScript::First() const { return firstSdk ? *firstSdk : sdk::ads::AdsSdk::Current(); }
sdk::ads::VideoAdsSdk& AdsCallingScript::Second() const {
  return secondSdk ? *secondSdk : sdk::ads::VideoAdsSdk::Current();
}

// Interstitials, rewarded videos and banners all send this request, so a change here reaches all
// three.
sdk::ads::AdRequest AdsCallingScript::Request() {
  sdk::ads::AdRequest r;
  r.testDevices = {"SIMULATOR", "0123456789ABCDEF0123456789ABCDEF"};
  r.keywords = {"game"};
  r.gender = "male";
  r.birthYear = 1985;
  r.birthMonth = 1;
  r.birthDay = 1;
  r.childDirected = false;
  r.extras["color_bg"] = "9B30FF";
  return r;
}

// The first instance wins. A later one destroys its whole game object and leaves the registered
// instance as it was.
void AdsCallingScript::Awake() {
  engine::Ref<AdsCallingScript>& instance = instanceRef();
  if (instance && instance.get() != this) {
    engine::Destroy(&gameObject());
    return;
  }
  instance = this;
  engine::DontDestroyOnLoad(&gameObject());
}

void AdsCallingScript::Start() {
  // A duplicate waiting to be destroyed must not subscribe, or one code would be handled twice;
  // started_ likewise keeps the subscriptions single.
  if (instanceRef().get() != this || started_) return;
  started_ = true;
  First().SetAppPauseOnBackground(true);
  subs_.push_back(UiController::OnSendAdsCall().Subscribe([this](int32_t code) { OnAdsCall(code); }));
  if (engine::Event<int32_t>* menu = MenuAdsCalls()) ListenTo(*menu);
  // Matchmaking has begun once the open rooms come in; it ends with a refusal, or back in the menu.
  subs_.push_back(
      RoomManager::onReceivedOpenRooms().Subscribe([this](const std::vector<Room>&) { matchmaking_ = true; }));
  // A nonzero value marks matchmaking as under way, and zero lifts that block.
  subs_.push_back(RoomManager::onMenuLoading().Subscribe([this](int32_t v) { matchmaking_ = v != 0; }));
  // Taking the current count here keeps WatchScenes from treating loads that happened earlier as a
  // scene change.
  sceneLoads_ = engine::World::Current().scenes().loads();
  if (!appId.empty()) First().Initialize(appId);
  if (useIntertitial) LoadInterstitial();
  if (useRwrdVideo) CreateAndLoadRewardedAd();
}

void AdsCallingScript::OnDestroy() {
  for (auto& s : subs_) s.Unsubscribe();
  subs_.clear();
}

void AdsCallingScript::ListenTo(engine::Event<int32_t>& calls) {
  subs_.push_back(calls.Subscribe([this](int32_t code) { OnAdsCall(code); }));
}

// The race scene blocks ads even without a room, unless it is a training race. A training race
// with no room and no matchmaking therefore returns false.
bool AdsCallingScript::Blocked() const {
  const GameManager& gm = GameManager::Instance();
  if (gm.InRoom || RoomManager::CurrentRoom() || matchmaking_) return true;
  return engine::World::Current().scenes().activeIndex() == SceneIndex::Race && !gm.isTrainingMode;
}

void AdsCallingScript::OnAdsCall(int32_t code) {
  switch (code) {
    case 1:
      // Set before the load starts, because the load callbacks read this flag to tell a requested
      // interstitial from a preloaded one.
      isSimpleCall_ = true;
      LoadInterstitial();
      break;
    case 4:
      // The second SDK is preferred, then the first. When neither has a video, this request only
      // starts a load and shows nothing.
      if (Second().IsReady(sdk::ads::VideoAdsSdk::kRewardedPlacement)) {
        ShowVideo(sdk::ads::VideoAdsSdk::kRewardedPlacement);
      } else if (First().IsRewardedLoaded()) {
        First().ShowRewarded();
      } else {
        CreateAndLoadRewardedAd();
      }
      break;
    case 5:
      if (Second().IsReady()) {
        ShowVideo("");
      } else {
        isSimpleCall_ = true;
        LoadInterstitial();
      }
      break;
    case 6:
      if (myCampaign) myCampaign->gameObject().SendMessage("RatePopup");
      break;
    case 7:
      // Nothing is loaded for this code: it uses an interstitial that is already there, or else a
      // ready video, or does nothing.
      if (Blocked()) break;
      if (useIntertitial && First().IsInterstitialLoaded()) {
        loadingAdUntil_ = RealNow() + kLoadingAdWindow;
        StartOverlay();
      } else if (Second().IsReady()) {
        ShowVideo("");
      }
      break;
    default: break;  // 2, 3 and the rest have no placement
  }
}

void AdsCallingScript::LoadInterstitial() {
  First().DestroyInterstitial();
  // The callbacks can run after the component is gone, so they hold a Ref and test it before each
  // use.
  engine::Ref<AdsCallingScript> self(this);
  sdk::ads::AdsSdk::InterstitialEvents events;
  events.loaded = [self] {
    // A preload arrives with the flag clear and simply stays loaded until something shows it.
    if (auto* s = self.get(); s && s->isSimpleCall_) s->StartOverlay();
  };
  events.failedToLoad = [self](const std::string& message) {
    auto* s = self.get();
    if (!s) return;
    // A requested interstitial that fails is replaced by the second SDK's default video, but a
    // failed preload is not.
    if (s->isSimpleCall_ && !s->Blocked() && s->Second().IsReady()) s->ShowVideo("");
    s->isSimpleCall_ = false;
    engine::LogWarning("interstitial failed to load: " + message);
  };
  events.opened = [] { engine::LogInfo("interstitial opened"); };
  events.closed = [] { engine::LogInfo("interstitial closed"); };
  First().LoadInterstitial(interId, Request(), std::move(events));
}

void AdsCallingScript::StartOverlay() {
  if (Blocked()) {
    engine::LogInfo("no interstitial while in a room or being matched");
    EndOverlay();
    return;
  }
  if (popUp_) popUp_->SetActive(true);
  isFirstTimer = true;
  isSectimer = false;
  timeLeft = kOverlayBefore;
}

void AdsCallingScript::EndOverlay() {
  // Both countdown flags are cleared with the overlay, so Update has nothing left to run and a
  // pending ad is not opened.
  if (popUp_) popUp_->SetActive(false);
  isSimpleCall_ = false;
  isFirstTimer = false;
  isSectimer = false;
  // -1 means no deadline, so a later overlay for code 1 is not judged by an old loading ad's time.
  loadingAdUntil_ = -1;
}

void AdsCallingScript::WatchScenes() {
  engine::World& world = engine::World::Current();
  // Comparing the load count rather than the scene index also catches a reload of the same scene.
  if (world.scenes().loads() == sceneLoads_) return;
  sceneLoads_ = world.scenes().loads();
  // Back in the menu: a new matchmaking may start. Any other scene: a wanted interstitial from the
  // scene before is no longer wanted.
  if (world.scenes().activeIndex() == SceneIndex::MainMenu) {
    matchmaking_ = false;
  } else if (Blocked()) {
    // An online race: the loading interstitial of the first Play does not stay over it.
    isSimpleCall_ = false;
    EndOverlay();
    // Ending the overlay only stops an ad that has yet to open; this call deals with one that was
    // already handed to the SDK.
    First().DismissInterstitial();
  } else if (isSimpleCall_ && !isFirstTimer && !isSectimer) {
    // A countdown in progress is left to finish. Only a request still waiting for its load is
    // dropped, and its loaded callback will then find the flag clear.
    isSimpleCall_ = false;
  }
}

void AdsCallingScript::Update() {
  // Runs before the countdowns, so a scene change can cancel an overlay in the same frame in which
  // it would have opened the ad.
  WatchScenes();
  const float dt = engine::World::Current().frameTime().unscaledDeltaTime();
  if (isFirstTimer) {
    timeLeft -= dt;
    if (timeLeft < kCountdownEnd) {
      isFirstTimer = false;
      // Example: code 7 at real time 10.0 sets the deadline to 11.5. The 1.5 s countdown normally
      // ends near 11.48 and passes, but if a long frame moves the time beyond 11.52 the ad is
      // dropped.
      const bool late = loadingAdUntil_ >= 0 && RealNow() > loadingAdUntil_ + kCountdownEnd;
      if (Blocked() || late) {
        engine::LogInfo("the interstitial came too late; it is not shown");
        EndOverlay();
        return;
      }
      First().ShowInterstitial();
      isSectimer = true;
      // The overlay stays up for about half a second after the ad was asked to open, and
      // EndOverlay then hides it.
      timeLeft2 = kOverlayAfter;
    }
  } else if (isSectimer) {
    timeLeft2 -= dt;
    if (timeLeft2 < kCountdownEnd) EndOverlay();
  }
}

// Opens the ad directly, without the overlay, so it has to check Blocked itself.
void AdsCallingScript::ShowInterstitial() {
  if (!Blocked() && First().IsInterstitialLoaded()) First().ShowInterstitial();
}

void AdsCallingScript::ShowRewardedVideo() {
  if (First().IsRewardedLoaded()) {
    First().ShowRewarded();
  } else {
    CreateAndLoadRewardedAd();
  }
}

// Closing a video loads the next one, so a single call keeps the rewarded slot refilled for as
// long as the component lives.
void AdsCallingScript::CreateAndLoadRewardedAd() {
  engine::Ref<AdsCallingScript> self(this);
  sdk::ads::AdsSdk::RewardedEvents events;
  events.loaded = [] { engine::LogInfo("rewarded video loaded"); };
  events.failedToLoad = [](const std::string& m) { engine::LogWarning("rewarded video failed to load: " + m); };
  events.opening = [] { engine::LogInfo("rewarded video opening"); };
  events.failedToShow = [](const std::string& m) { engine::LogWarning("rewarded video failed to show: " + m); };
  events.earned = [](double amount, const std::string& type) {
    std::ostringstream text;
    text << "HandleRewardedAdRewarded event received for " << amount << " " << type;
    engine::LogInfo(text.str());
    // The payment is the fixed kVideoCoins, whatever amount the SDK reports. The event is static,
    // so raising it does not depend on this component still existing.
    OnCoinPurchaseCall().Raise(kVideoCoins);
  };
  events.closed = [self] {
    if (auto* s = self.get()) s->CreateAndLoadRewardedAd();
  };
  First().LoadRewarded(RwrdVideoId, Request(), std::move(events));
}

void AdsCallingScript::ShowVideo(const std::string& placement) {
  // Worked out before the call so that the callback captures a plain bool instead of the placement
  // reference, which may no longer be valid when the result arrives.
  const bool rewarded = placement == sdk::ads::VideoAdsSdk::kRewardedPlacement;
  Second().Show(placement, [rewarded](sdk::ads::VideoAdsSdk::ShowResult result) {
    // Only the rewarded placement pays. A video shown with the default placement ends here
    // whatever its result.
    if (!rewarded) return;
    switch (result) {
      case sdk::ads::VideoAdsSdk::ShowResult::Failed: engine::LogError("The ad failed to be shown."); break;
      case sdk::ads::VideoAdsSdk::ShowResult::Skipped:
        engine::LogWarning("The ad was skipped before reaching the end.");
        break;
      case sdk::ads::VideoAdsSdk::ShowResult::Finished:
        engine::LogInfo("The ad was successfully shown.");
        OnCoinPurchaseCall().Raise(kVideoCoins);
        break;
    }
  });
}

void AdsCallingScript::ShowBanner() {
  // The old banner goes first, so calling again replaces it. A position flipped by
  // ChangeBannerPosi takes effect at the next call.
  First().DestroyBanner();
  // The flag picks the standard size; without it the banner is the smart one.
  const auto size = isSmartBanner ? sdk::ads::BannerSize::Standard : sdk::ads::BannerSize::Smart;
  const auto position = Banner_onDown ? sdk::ads::BannerPosition::Bottom : sdk::ads::BannerPosition::Top;
  sdk::ads::AdsSdk::BannerEvents events;
  events.loaded = [] { engine::LogInfo("banner loaded"); };
  events.failedToLoad = [](const std::string& m) { engine::LogWarning("banner failed to load: " + m); };
  First().LoadBanner(BannerId, size, position, Request(), std::move(events));
}

void AdsCallingScript::HideBanner() { First().DestroyBanner(); }

}  // namespace game
