/*
 * Runs the main menu: it shows the player's purse, name, rank and friends, switches the panels,
 * and starts races. A mode button passes through StartMode and Play to the room menu's refresh,
 * and RoomManager's loading event then brings the race scene or removes the overlay. Three
 * subscriptions made in Awake, released in OnDestroy, feed room loading, friend counts and bought
 * coins into the same methods the buttons and messages use. Advertisements are requested through a
 * shared event carrying a number.
 */
#include "game/menus/menu_ui_controller.hpp"

#include <limits>
#include <utility>

#include "engine/core/application.hpp"
#include "engine/core/scene_manager.hpp"
#include "engine/core/transform.hpp"
#include "engine/core/world.hpp"
#include "engine/platform/log.hpp"
#include "engine/platform/settings_store.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/slider.hpp"
#include "engine/ui/text.hpp"
#include "game/ads/ads_calling_script.hpp"
#include "game/core/build_settings.hpp"
#include "game/core/game_control.hpp"
#include "game/core/game_manager.hpp"
#include "game/core/pref_keys.hpp"
#include "game/core/preferences.hpp"
#include "game/friends/friend_layout_group.hpp"
#include "game/login/get_fb_pic.hpp"
#include "game/login/login_manager.hpp"
#include "game/menus/setting_script.hpp"
#include "game/menus/sound_controller.hpp"
#include "game/race/race_money.hpp"
#include "game/rooms/rematch.hpp"
#include "game/rooms/room_manager.hpp"
#include "game/rooms/room_menu.hpp"
#include "game/scenes/scene_list.hpp"

namespace game {

namespace {

struct Statics {
  engine::Event<int32_t> OnSendAdsCall;
  engine::Event<> OnShowFrndObj;
};
Statics& State() { return engine::World::Current().Static<Statics>(); }

// Returns null for a missing parent or an index past the last child, so calls can be chained
// without a check between them.
engine::GameObject* Child(engine::GameObject* o, int index) {
  if (!o || index >= o->transform().childCount()) return nullptr;
  return &o->transform().GetChild(index)->gameObject();
}

}  // namespace

engine::Event<int32_t>& MenuUiController::OnSendAdsCall() { return State().OnSendAdsCall; }
engine::Event<>& MenuUiController::OnShowFrndObj() { return State().OnShowFrndObj; }

const engine::MessageTable& MenuUiController::Messages() const {
  // RefreshRooms and CountFriends are also passed by name to Invoke in Play and Start; renaming an
  // entry means changing it there too.
  static const engine::MessageTable table{{"AddCash", &MenuUiController::AddCashMessage},
                                          {"RefreshRooms", &MenuUiController::RefreshRooms},
                                          {"UpdateCashMenu", &MenuUiController::UpdateCashMenu},
                                          {"CountFriends", &MenuUiController::CountFriends}};
  return table;
}

void MenuUiController::RaiseAds(int32_t code) {
  if (OnSendAdsCall().HasSubscribers()) OnSendAdsCall().Raise(code);
}

// A reference the scene left empty is skipped, so a menu without some panel still works.
void MenuUiController::Show(const engine::Ref<engine::GameObject>& o, bool on) {
  if (auto* p = o.get()) p->SetActive(on);
}

bool MenuUiController::Shown(const engine::Ref<engine::GameObject>& o) {
  auto* p = o.get();
  return p && p->activeSelf();
}

void MenuUiController::Awake() {
  loadingSub_ = RoomManager::onMenuLoading().Subscribe([this](int32_t val) { LoadingUI(val); });
  friendsSub_ = FriendLayoutGroup::ActiveFrndStatus().Subscribe([this] { CountFriends(); });
  coinsSub_ = AdsCallingScript::OnCoinPurchaseCall().Subscribe([this](int64_t coins) { AddCash(coins); });
}

// Empty entries are left out of both numbers. Two online and three offline rows show as "2/5", the
// second number being all friends.
void MenuUiController::CountFriends() {
  int online = 0, total = 0;
  for (const auto& row : FriendLayoutGroup::_onlineFriends())
    if (row) ++online, ++total;
  for (const auto& row : FriendLayoutGroup::_offlineFriends())
    if (row) ++total;
  ShowFrndActive(online, total);
}

void MenuUiController::OnDestroy() {
  loadingSub_.Unsubscribe();
  friendsSub_.Unsubscribe();
  coinsSub_.Unsubscribe();
}

void MenuUiController::Start() {
  GameManager& gm = GameManager::Instance();
  gm.isStartLogin = -10;
  GetMYInfo();
  gm.TimeTrailInfo = 0;
  gm.TrackTimeSpend = 0;
  if (gm.isMenuAd) {
    RaiseAds(1);
    RaiseAds(6);
  }
  // The friend count once more when the panel has had time to hear from the server.
  Invoke("CountFriends", 10.0f);
  // Back from a result board's "race again": the same mode and tier at once.
  if (auto request = std::exchange(Rematch::Pending(), std::nullopt)) {
    // The exchange above has emptied the pending request, so the next visit to the menu does not
    // start the race again. The tier has to be in place before StartMode leads to the room
    // refresh.
    gm.RoomName = request->tier;
    StartMode(request->mode);
  }
}

void MenuUiController::GetMYInfo() {
  const GameManager& gm = GameManager::Instance();
  if (auto* t = CashText.get()) t->text = std::to_string(gm.Mycash);
  if (auto* pic = MyPic_script.get()) pic->GetPicture();
  if (auto* t = MyName.get()) {
    // A social player's account is named by its numeric id; the player knows the profile name.
    if (gm.isFbLogin && gm.FbName && !gm.FbName->empty()) t->text = *gm.FbName;
    else t->text = gm.MyPlayer ? gm.MyPlayer->Name : std::string("Not signed in");
  }
  Preferences& prefs = Preferences::Instance();
  // Runs before the stars and the level are drawn, since it may change both.
  UpdateRankStars(prefs);
  if (auto* stars = StarsObj.get()) {
    const int count = stars->transform().childCount();
    // With two rank stars, children 0 and 1 get the filled sprite and the others the default one.
    // Children without an Image are passed over.
    for (int i = 0; i < count; ++i)
      if (auto* image = Child(stars, i)->GetComponent<engine::Image>())
        image->sprite = i < prefs.RankStarts() ? StarSprite : DefeaultStar;
  }
  if (auto* t = LevelText.get()) t->text = "Lv. " + std::to_string(prefs.Level());
}

// Exchanges a full win score for a star, and a fifth star for a level. With a score of 10 and four
// stars, the stars reach 5, then stars and score go to 0 and the level rises by one. Resetting the
// score keeps a repeated refresh from granting the star twice.
void MenuUiController::UpdateRankStars(Preferences& prefs) {
  if (prefs.WinAvg() >= 10) {
    prefs.SetRankStarts(prefs.RankStarts() + 1);
    prefs.SetWinAvg(1);
  }
  if (prefs.RankStarts() > 4) {
    prefs.SetWinAvg(0);
    prefs.SetRankStarts(0);
    prefs.SetLevel(prefs.Level() + 1);
  }
}

void MenuUiController::ShowFrndActive(int online, int total) {
  if (auto* t = FrndStatus.get()) t->text = std::to_string(online) + "/" + std::to_string(total);
}

void MenuUiController::Update() {
  // Looked up again each frame until the object is found, as it may not exist when the menu
  // starts.
  if (!ads) ads = engine::GameObject::Find("ads");
  // The flag is tested before the operation is touched: once loading has completed, the pointer
  // must no longer be followed.
  if (asyncLoad && loadAlive_ && *loadAlive_) {
    const float progress = asyncLoad->progress();
    // Anything above 0.9 is drawn as a full bar.
    if (auto* bar = FillBar.get()) bar->SetValue(progress > 0.9f ? 1.0f : progress);
  }
}

// Closes one thing per press, the first match in this order: advertisement panel, settings, cash
// notice, shop, exit prompt. While the loading overlay shows, the key is ignored so that a race
// being prepared is not disturbed.
void MenuUiController::BackKeyPressed() {
  if (Shown(LoadingObj)) return;
  engine::GameObject* adsChild = Child(ads.get(), 1);
  engine::GameObject* crossPanel = Child(adsChild, 1);
  // Child passes null along, so a scene without the ads object simply falls through to the menu's
  // own panels. If this panel exists, adsChild does too.
  if (crossPanel && crossPanel->activeSelf()) {
    adsChild->SendMessage("CrossBtnPress");
  } else if (Shown(SettingObj)) {
    showsettingobj();
  } else if (Shown(CashErr)) {
    Show(CashErr, false);
  } else if (Shown(HorseSelEnvObj) || Shown(ShopObj)) {
    OffShopObj();
  } else if (!Shown(ExitObj)) {
    Exit();
  } else {
    No();  // Escape on the prompt answers it as the way back
  }
}

bool MenuUiController::PurseMayChange() {
  const ServerClient* client = GameControl::Client();
  return LoginManager::IsLoggedIn() && client && client->Connected();
}

// The limit is inclusive: a purse of exactly kMinimumPurse may enter.
bool MenuUiController::CheckCash() { return GameManager::Instance().Mycash >= kMinimumPurse; }

std::string MenuUiController::ConDecimal(int64_t value) { return RaceMoney::ConDecimal(value); }

void MenuUiController::StartMode(uint8_t mode) {
  // An online race takes its fee from the purse: only with the server there to hear of it.
  if (!PurseMayChange()) {
    engine::LogWarning("a race needs a sign-in and a connection to the server");
    // Only a missing sign-in leads to the sign-in scene; a player who is signed in but
    // disconnected stays in the menu.
    if (!LoginManager::IsLoggedIn()) engine::SceneManager::LoadScene("Login");
    return;
  }
  if (!CheckCash()) {
    Show(CashErr, true);
    return;
  }
  GameManager& gm = GameManager::Instance();
  gm.RoomMode = mode;
  gm.isTrainingMode = false;
  Play();
}

// The overlay goes up first, so it covers the wait as well. The first play requests an
// advertisement and delays the room refresh by kFirstPlayDelay; later plays refresh at once,
// because isFirstAd lives in GameManager and not in this menu.
void MenuUiController::Play() {
  Show(LoadingObj, true);
  GameManager& gm = GameManager::Instance();
  if (gm.isFirstAd) {
    RefreshRooms();
    return;
  }
  RaiseAds(7);
  gm.isFirstAd = true;
  Invoke("RefreshRooms", kFirstPlayDelay);
}

void MenuUiController::RefreshRooms() {
  if (auto* menu = room_script.get()) menu->Refresh();
}

// Value 0 takes the overlay away, 1 loads the race, and other values are ignored.
void MenuUiController::LoadingUI(int32_t val) {
  if (val == 0) {
    Show(LoadingObj, false);
    return;
  }
  // asyncLoad stays set after the first accepted load, so a repeated 1 cannot start a second one.
  if (val != 1 || asyncLoad) return;
  engine::AsyncOperation& op = engine::SceneManager::LoadSceneAsync(SceneIndex::Race);
  // Returns before asyncLoad is set, which leaves a later 1 free to try again.
  if (op.isDone()) return;  // refused: the log says why
  if (auto* bar = FillBar.get()) bar->gameObject().SetActive(true);
  // The flag is shared with the completion callback. The callback holds its own reference and not
  // this component, so it stays valid even if the menu is destroyed before the load completes.
  loadAlive_ = std::make_shared<bool>(true);
  op.completed = [alive = loadAlive_] { *alive = false; };
  asyncLoad = &op;
}

void MenuUiController::TraningMode() {
  GameManager& gm = GameManager::Instance();
  gm.isStartLogin = 0;
  gm.isTrainingMode = true;
  Show(LoadingObj, true);
  // The sign-out reply brings the sign-in scene, which sees the training flag and rides offline.
  // Not signed in, there is no reply to wait for: the sign-in scene is loaded at once.
  if (LoginManager::IsLoggedIn()) LoginManager::Logout();
  else engine::SceneManager::LoadScene("Login");
}

void MenuUiController::LevelMode() { engine::SceneManager::LoadScene(SceneIndex::Level); }

void MenuUiController::ShowFriends() {
  OnShowFrndObj().Raise();
  Show(FriendObj, true);
}

// The shop panel and its horse scenery are switched together, opposite to the menu; OffShopObj is
// the exact reverse.
void MenuUiController::OnShopObj() {
  Show(ShopObj, true);
  Show(HorseSelEnvObj, true);
  Show(MenuObj, false);
}

void MenuUiController::OffShopObj() {
  Show(ShopObj, false);
  Show(HorseSelEnvObj, false);
  Show(MenuObj, true);
}

// Toggles the panel. One with a settingScript is closed through OffSetting and not deactivated
// here; a plain panel is just hidden. On opening, the panel is activated before OnSetting is
// called.
void MenuUiController::showsettingobj() {
  auto* panel = SettingObj.get();
  if (!panel) return;
  auto* flyOut = panel->GetComponent<settingScript>();
  if (panel->activeSelf()) {
    if (flyOut) flyOut->OffSetting();
    else panel->SetActive(false);
    return;
  }
  panel->SetActive(true);
  if (flyOut) flyOut->OnSetting();
}

void MenuUiController::WatchVideo() { RaiseAds(4); }

void MenuUiController::Exit() {
  // Code 5 goes out when the prompt opens, and both answers, Yes and No, send 3.
  RaiseAds(5);
  Show(ExitObj, true);
}

void MenuUiController::Yes() {
  RaiseAds(3);
  engine::Application::Quit();
}

void MenuUiController::No() {
  RaiseAds(3);
  Show(ExitObj, false);
}

void MenuUiController::RateUs() {
  engine::Application::OpenURL("market://details?id=" + BuildSettings::Current().packageId);
}

void MenuUiController::MoreFun() { engine::Application::OpenURL(BuildSettings::Current().developerPageUrl); }

void MenuUiController::AddCash(int64_t cash) {
  if (!PurseMayChange()) {
    engine::LogWarning("the purse changes only while signed in and connected; " + std::to_string(cash) +
                       " coins not added");
    return;
  }
  GameManager& gm = GameManager::Instance();
  constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
  constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
  // Adds with saturation. The limit is compared with the amount moved to the other side, because
  // the sum itself could overflow: with a purse of kMax - 5, adding 10 gives kMax. A negative
  // amount is held at kMin in the same way.
  if (cash > 0 && gm.Mycash > kMax - cash) gm.Mycash = kMax;
  else if (cash < 0 && gm.Mycash < kMin - cash) gm.Mycash = kMin;
  else gm.Mycash += cash;
  if (auto* sound = sound_script.get()) sound->CoinsCollect();
  // Comes after the change, so the label and the report to the server both carry the new total.
  UpdateCashMenu();
}

void MenuUiController::UpdateCashMenu() {
  if (auto* t = CashText.get()) t->text = ConDecimal(GameManager::Instance().Mycash);
  RoomManager::UpdateMyCash(GameManager::Instance().Mycash, engine::Prefs::GetString(PrefKeys::username));
}

}  // namespace game
