/*
 * Builds the persistent "ads" object in code: the two settings components, the loading overlay and
 * the cross-promotion panel. CreateAdsObject assembles everything while the object is inactive,
 * then activates it so that AdsCallingScript can register itself as the instance. AdsObject looks
 * that instance up, which is also how a second creation is avoided. The child order made here
 * matters, because HomeAds reaches the frame and the picture by child index.
 */
#include "game/ads/ads_object.hpp"

#include "engine/core/game_object.hpp"
#include "engine/core/object_api.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/raw_image.hpp"
#include "engine/ui/text.hpp"
#include "game/ads/ads_calling_script.hpp"
#include "game/ads/asli_ads_controller.hpp"
#include "game/ads/home_ads.hpp"
#include "game/core/build_settings.hpp"
#include "game/scenes/scene_layout.hpp"

namespace game {

namespace {

using engine::Color;
using engine::GameObject;
using layout::Placed;
using layout::Stretched;

constexpr int kPopUpOrder = 1400;      // under the stand-in's own ad overlay
constexpr int kPromotionOrder = 1300;  // over every screen of the game

// Covers the whole screen with a dim layer and is built hidden; AdsCallingScript switches it on
// and off through popUp_.
GameObject* BuildPopUp(GameObject* ads) {
  GameObject* pop = Stretched("PopUp", ads);
  pop->AddComponent<engine::Canvas>()->sortingOrder = kPopUpOrder;
  pop->AddComponent<engine::Image>()->color = Color::FromBytes(0, 0, 0, 190);
  GameObject* box = Placed("Box", pop, {520, 120}, {0, 0});
  layout::AddPanel(box, Color::FromBytes(24, 72, 42));
  layout::AddText(Stretched("Text", box), "Loading ad...", 36, Color::white(), engine::TextAnchor::MiddleCenter,
                  engine::FontStyle::Bold);
  pop->SetActive(false);
  return pop;
}

// Only the panel and the status line are hidden. The root stays active so that HomeAds can
// register itself and run its countdown.
HomeAds* BuildPromotion(GameObject* ads) {
  GameObject* root = Stretched("HomeAds", ads);
  root->AddComponent<engine::Canvas>()->sortingOrder = kPromotionOrder;
  auto* home = root->AddComponent<HomeAds>();
  const BuildSettings& build = BuildSettings::Current();
  home->url_ = build.FeedBaseUrl();
  home->app_id = build.feedAppId;
  // HomeAds sends its native-ad message to this parent object.
  home->ads = ads;

  // Child 0: the status line, kept for the log and tests rather than shown.
  GameObject* status = Placed("AdsStatus", root, {600, 30}, {0, -20}, {0.5f, 1});
  home->AdsStatus = layout::AddText(status, "", 18, Color::white());
  status->SetActive(false);

  // Child 1: the panel; its first child is the frame, whose first child is the picture.
  GameObject* panel = Stretched("MyAdsObjBg", root);
  panel->AddComponent<engine::Image>()->color = Color::FromBytes(0, 0, 0, 200);
  GameObject* frame = Placed("Frame", panel, {1000, 580}, {0, 0});
  layout::AddPanel(frame, Color::FromBytes(250, 244, 226));
  GameObject* picture = Placed("AdsShowImg", frame, {960, 540}, {0, 0});
  home->AdsShowImg = picture->AddComponent<engine::RawImage>();
  // No listener is added here: HomeAds attaches the click each time a picture arrives, together
  // with that picture's store link.
  picture->AddComponent<engine::Button>();
  GameObject* cross = Placed("CrossBtn", frame, {64, 64}, {480, -270});
  layout::AddButtonFace(cross, Color::FromBytes(150, 40, 36));
  cross->AddComponent<engine::Button>()->onClick.AddListener(home, [home] { home->CrossBtnPress(); });
  layout::AddText(Stretched("Text", cross), "X", 34, Color::white(), engine::TextAnchor::MiddleCenter,
                  engine::FontStyle::Bold);
  cross->SetActive(false);
  // Same size and place as the cross. The timer is shown during the countdown and the cross takes
  // its spot afterwards, so the two should be moved together.
  GameObject* timer = Placed("TimerText", frame, {64, 64}, {480, -270});
  layout::AddPanel(timer, Color::FromBytes(40, 40, 48), false);
  home->TimerText = layout::AddText(Stretched("Text", timer), "4", 32, Color::white(), engine::TextAnchor::MiddleCenter,
                                    engine::FontStyle::Bold);
  home->MyAdsObjBg = panel;
  home->CrossBtn = cross;
  panel->SetActive(false);
  return home;
}

}  // namespace

// The instance is registered in AdsCallingScript::Awake, so this returns nullptr until the object
// has been activated.
GameObject* AdsObject() {
  auto* script = AdsCallingScript::instanceRef().get();
  return script ? &script->gameObject() : nullptr;
}

GameObject* CreateAdsObject() {
  if (GameObject* existing = AdsObject()) return existing;
  GameObject* ads = GameObject::Create("ads");
  ads->SetActive(false);  // wakes once its parts are in place
  const BuildSettings& build = BuildSettings::Current();
  auto* script = ads->AddComponent<AdsCallingScript>();
  // The ids must be in place before activation, since AdsCallingScript::Start uses them to
  // initialize the SDK and to preload ads.
  script->appId = build.adsAppId;
  script->BannerId = build.bannerId;
  script->interId = build.interstitialId;
  script->RwrdVideoId = build.rewardedVideoId;
  auto* asli = ads->AddComponent<asliAdsController>();
  asli->appId = build.adsAppId;
  asli->BannerId = build.bannerId;
  asli->interId = build.interstitialId;
  asli->RwrdVideoId = build.rewardedVideoId;
  // The overlay is built before the promotion, which makes them child 0 and child 1.
  script->popUp_ = BuildPopUp(ads);
  script->myCampaign = BuildPromotion(ads);
  ads->SetActive(true);
  return ads;
}

}  // namespace game
