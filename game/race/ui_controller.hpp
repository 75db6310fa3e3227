#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "engine/core/component.hpp"
#include "engine/core/event.hpp"
#include "engine/core/ref.hpp"
#include "engine/core/routine.hpp"
#include "engine/ui/sprite.hpp"
#include "net/rank_record.hpp"

namespace engine {
class Canvas;
class Image;
class Text;
}  // namespace engine

namespace game {

class ShowResultUi;

// The screens around a race: the help overlay, the start countdown, the race controls, the pot,
// the result board and the buttons that leave the race.
class UiController : public engine::Component {
 public:
  static constexpr int kHelpScenes = 5;  // the help comes up in the first five race scenes
  static constexpr float kHelpShown = 5;
  // Seconds of real time a notice stands before the race is left for the menu.
  static constexpr float kNoticeShown = 3;
  static constexpr const char* kNoCashNotice = "Not enough cash for another race.";

  // Ad placement requests (1: a training run ended).
  static engine::Event<int32_t>& OnSendAdsCall();

  engine::Ref<engine::GameObject> ResultObj;  // first child: the board frame (header, then five rows)
  engine::Ref<engine::GameObject> GoMenu;
  engine::Ref<engine::GameObject> ReMatchBtn;
  engine::Ref<engine::GameObject> CashGamePlay;  // first child: the pot text
  engine::Ref<engine::GameObject> GameOver;
  engine::Ref<engine::GameObject> LoadingObj;
  engine::Ref<engine::GameObject> jumpBtn;
  engine::Ref<engine::GameObject> FriendReqObj;
  engine::Ref<engine::GameObject> ControlObj;
  engine::Ref<engine::GameObject> MapPosiBg;
  engine::Ref<engine::GameObject> StartTimerObj;  // children 0 to 3: the countdown images
  engine::Ref<engine::GameObject> BetrObj;
  engine::Ref<engine::GameObject> WaitTextObj;  // first child: the waiting text
  engine::Ref<engine::GameObject> HelpScreen;
  engine::Sprite RHeaderTime, RHeaderGen;
  engine::Ref<engine::Text> HeaderTitle;                  // the board's title, named after the mode
  std::array<engine::Ref<engine::GameObject>, 5> PlInfo;  // PlOneInfo ... PlFiveInfo

  void CheckMode();
  engine::Routine HelpScreenOn();
  engine::Routine StartTimer();
  // The countdown started by name ("StartTimer"), as a training run's set-up does.
  void StartTimerNamed() { StartCoroutine(StartTimer()); }
  void OffHelp();
  void OffTime();
  void TryAgain();
  void GoMainMenu();
  void LeaveGame();
  // Online both start a new matchmaking of the same mode and tier through the menu.
  void ReMatch();
  void SendRequest() {}
  void ShowResult(const net::Rank& rankplInfo, int rank);
  void ResultWaitBtn(int32_t val);
  void UpdateCash();
  static std::string ConDecimal(int64_t Value);

  // Puts `notice` where the waiting text was and leaves the race.
  void LeaveWithNotice(const std::string& notice);

  bool winSoundPlayed() const { return winSoundPlayed_; }

  void Start() override;
  void OnDestroy() override;
  const engine::MessageTable& Messages() const override;

 private:
  static void Show(const engine::Ref<engine::GameObject>& o, bool on);
  engine::Routine NoticeThenLeave(std::string notice);
  // The room's roster is drawn over every scene; the board names the riders itself and would
  // otherwise lie under the roster's rows.
  void HideRoster();
  engine::Ref<engine::Canvas> hiddenRoster_;
  bool leaving_ = false;         // a notice stands before the leave
  bool winSoundPlayed_ = false;  // later lists repeat the own first place; the fanfare plays once
};

}  // namespace game
