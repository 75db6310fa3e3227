#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/component.hpp"
#include "engine/core/event.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/ref.hpp"
#include "engine/ui/sprite.hpp"

namespace engine {
class AsyncOperation;
class Slider;
class Text;
}  // namespace engine

namespace game {

class GetFbPic;
class Preferences;
class RoomMenu;
class SoundController;

// The main menu: who the player is (name, picture, purse, level and rank stars, friends online),
// the three race modes behind the purse check, training, the shop, friends and settings panels,
// the back key, the exit prompt, and the race scene's load once the server has started the room's
// game. The advertisement component hears when to show what through OnSendAdsCall.
class MenuUiController : public engine::Component {
 public:
  static constexpr int64_t kMinimumPurse = 200;   // one entry of the lowest tier
  static constexpr float kFirstPlayDelay = 1.5f;  // the loading advert of the run's first Play shows meanwhile
  static constexpr int kStars = 5;

  // Advertisement request codes: 1 then 6 when the menu opens after a race, 3 either answer of the
  // exit prompt, 4 the watch-video button, 5 the exit prompt opens, 7 the first Play of the run.
  static engine::Event<int32_t>& OnSendAdsCall();
  // The friends button was pressed.
  static engine::Event<>& OnShowFrndObj();

  engine::Ref<engine::GameObject> FriendObj;       // the friend panel, shown by the friends button
  engine::Ref<engine::GameObject> ShopObj;         // the shop's panel
  engine::Ref<engine::GameObject> HorseSelEnvObj;  // the shop's horse stage
  engine::Ref<engine::GameObject> MenuObj;         // the menu's own panel
  engine::Ref<engine::GameObject> StarsObj;        // parent of the five star images
  engine::Ref<engine::GameObject> SettingObj;      // the settings fly-out
  engine::Ref<engine::GameObject> LoadingObj;      // the loading overlay
  engine::Ref<engine::GameObject> ExitObj;         // the exit prompt
  engine::Ref<engine::GameObject> CashErr;         // the not-enough-cash notice
  engine::Ref<engine::Text> FrndStatus;            // online friends / all friends
  engine::Ref<engine::Text> LevelText;
  engine::Ref<engine::Text> MyName;
  engine::Ref<engine::Text> CashText;
  engine::Ref<GetFbPic> MyPic_script;
  engine::Sprite DefeaultStar = "star_empty";
  engine::Sprite StarSprite = "star";
  engine::Ref<engine::Slider> FillBar;  // the race scene's load
  engine::Ref<RoomMenu> room_script;
  engine::Ref<SoundController> sound_script;
  engine::Ref<engine::GameObject> ads;  // the persistent "ads" object, looked up by name

  // Menu buttons.
  void NationHuntMode() { StartMode(0); }
  void TimeTrailMode() { StartMode(1); }
  void FlatRaceMode() { StartMode(2); }
  void TraningMode();
  void LevelMode();
  void ShowFriends();
  void OnShopObj();
  void OffShopObj();
  void showsettingobj();
  void WatchVideo();
  void Exit();
  void Yes();
  void No();
  void RateUs();
  void MoreFun();

  // The back key: the cross-promotion panel, else the settings panel, else the cash notice, else
  // the shop, else the exit prompt. Nothing while the loading overlay is up.
  void BackKeyPressed();

  // Adds coins to the purse (a reward), with the coin sound, and reports the new purse. Refused
  // while the player is not signed in and connected: the server would never hear of it and the
  // next sign-in would replace it.
  void AddCash(int64_t cash);
  void UpdateCashMenu();
  void LoadingUI(int32_t val);
  void ShowFrndActive(int online, int total);
  // The friend panel's lists counted into ShowFrndActive.
  void CountFriends();

  // Whether the purse may change now: signed in, over a live connection.
  static bool PurseMayChange();
  static bool CheckCash();
  static std::string ConDecimal(int64_t value);
  // One step of the rank ladder: ten wins give a star, five stars a level.
  static void UpdateRankStars(Preferences& prefs);

  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;
  const engine::MessageTable& Messages() const override;

 private:
  void GetMYInfo();
  void StartMode(uint8_t mode);
  void Play();
  void RefreshRooms();
  void AddCashMessage(int cash) { AddCash(cash); }
  static void RaiseAds(int32_t code);
  static void Show(const engine::Ref<engine::GameObject>& o, bool on);
  static bool Shown(const engine::Ref<engine::GameObject>& o);

  engine::Subscription loadingSub_;
  engine::Subscription friendsSub_;
  engine::Subscription coinsSub_;  // a finished rewarded video's coins  // the friend panel's online and total count
  engine::AsyncOperation* asyncLoad = nullptr;
  std::shared_ptr<bool> loadAlive_;  // cleared once the background load has finished
};

}  // namespace game
