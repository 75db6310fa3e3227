/*
 * Switches the race's screens on and off and routes the buttons that leave it. Start finds the
 * board rows and applies the mode, StartTimer runs the countdown and then shows the controls, and
 * ShowResult fills one board row per call. TryAgain reloads the scene in training and otherwise
 * goes to ReMatch, which stores a request and ends in LeaveGame; online, that hands over to
 * RaceLeave. Show and Child skip unset references, so a scene may lack some of the objects.
 */
#include "game/race/ui_controller.hpp"

#include <string>
#include <utility>

#include "engine/core/game_object.hpp"
#include "engine/core/object_api.hpp"
#include "engine/core/time.hpp"
#include "engine/core/world.hpp"
#include "engine/platform/log.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/text.hpp"
#include "game/core/game_manager.hpp"
#include "game/core/preferences.hpp"
#include "game/race/controller_logic.hpp"
#include "game/race/race_money.hpp"
#include "game/race/show_result_ui.hpp"
#include "game/rooms/player_info.hpp"
#include "game/rooms/rematch.hpp"
#include "game/rooms/room_manager.hpp"
#include "game/scenes/scene_list.hpp"
#include "game/screens/race_leave.hpp"

namespace game {

namespace {

struct Statics {
  engine::Event<int32_t> OnSendAdsCall;
};

// Accepts null so that lookups can be nested, as ShowResult does to reach the header inside the
// board frame.
engine::GameObject* Child(engine::GameObject* o, int index) {
  if (!o || index >= o->transform().childCount()) return nullptr;
  return &o->transform().GetChild(index)->gameObject();
}
engine::GameObject* Child(const engine::Ref<engine::GameObject>& o, int index) { return Child(o.get(), index); }

engine::Text* FirstText(const engine::Ref<engine::GameObject>& o) {
  engine::GameObject* c = Child(o, 0);
  return c ? c->GetComponent<engine::Text>() : nullptr;
}

}  // namespace

engine::Event<int32_t>& UiController::OnSendAdsCall() {
  return engine::World::Current().Static<Statics>().OnSendAdsCall;
}

const engine::MessageTable& UiController::Messages() const {
  static const engine::MessageTable table{
      {"StartTimer", &UiController::StartTimerNamed}, {"OffHelp", &UiController::OffHelp},
      {"TryAgain", &UiController::TryAgain},          {"GoMainMenu", &UiController::GoMainMenu},
      {"LeaveGame", &UiController::LeaveGame},        {"ReMatch", &UiController::ReMatch},
      {"SendRequest", &UiController::SendRequest},    {"ResultWaitBtn", &UiController::ResultWaitBtn}};
  return table;
}

void UiController::Show(const engine::Ref<engine::GameObject>& o, bool on) {
  if (o) o->SetActive(on);
}

void UiController::Start() {
  // Row i is child i + 1 of the frame, as child 0 is the header; rows the frame lacks keep their
  // present reference.
  if (engine::GameObject* frame = Child(ResultObj, 0))
    for (int i = 0; i < 5; ++i)
      if (i + 1 < frame->transform().childCount()) PlInfo[i] = &frame->transform().GetChild(i + 1)->gameObject();
  // What is at stake is shown while the field fills; the start settles it.
  if (!GameManager::Instance().isTrainingMode)
    if (engine::Text* t = FirstText(CashGamePlay)) {
      const auto& room = RoomManager::CurrentRoom();
      // The pot shown is five entry fees, so a fee of 100 gives 500 before formatting; UpdateCash
      // later replaces it with RacePrice.
      t->text = ConDecimal(RaceMoney::EntryFee(room ? room->Name : std::string()) * 5);
    }
  CheckMode();
}

void UiController::CheckMode() {
  GameManager& gm = GameManager::Instance();
  Preferences& prefs = Preferences::Instance();
  if (prefs.HelpShow() < kHelpScenes) {
    engine::LogInfo("help overlay, race scene " + std::to_string(prefs.HelpShow() + 1));
    // The count is stored when the help starts, not when it closes, so leaving the scene early
    // still uses up one of the showings.
    prefs.SetHelpShow(prefs.HelpShow() + 1);
    StartCoroutine(HelpScreenOn());
  }
  Show(jumpBtn, gm.RoomMode != 2);
  if (gm.isTrainingMode) {
    Show(BetrObj, false);
    if (HelpScreen && !HelpScreen->activeSelf()) {
      HelpScreen->SetActive(true);
      engine::Time::SetTimeScale(0);  // a training run waits until the player closes the help
    }
    // Training keeps the jump button whatever the mode, so this has to follow the mode check above
    // that may have hidden it.
    Show(jumpBtn, true);
  }
}

engine::Routine UiController::HelpScreenOn() {
  Show(HelpScreen, true);
  co_await engine::Wait(kHelpShown);
  OffHelp();
}

void UiController::OffHelp() {
  engine::Time::SetTimeScale(1);
  Show(HelpScreen, false);
}

// The four images follow one another for 1.3, 0.8, 0.6 and 0.6 s, so the controls and the map
// appear 3.3 s after the start.
engine::Routine UiController::StartTimer() {
  const bool training = GameManager::Instance().isTrainingMode;
  auto image = [this](int i, bool on) {
    if (engine::GameObject* c = Child(StartTimerObj, i)) c->SetActive(on);
  };
  Show(WaitTextObj, false);
  Show(StartTimerObj, true);
  image(0, true);
  co_await engine::Wait(0.8f);
  if (training) Show(LoadingObj, false);
  co_await engine::Wait(0.5f);
  image(0, false);
  image(1, true);
  co_await engine::Wait(0.8f);
  image(1, false);
  image(2, true);
  co_await engine::Wait(0.6f);
  image(2, false);
  image(3, true);
  co_await engine::Wait(0.6f);
  image(3, false);
  Show(ControlObj, true);
  Show(MapPosiBg, true);
  if (!training) UpdateCash();
}

void UiController::OffTime() {
  Show(ControlObj, false);
  if (!GameManager::Instance().isTrainingMode) return;
  Show(GameOver, true);
  if (OnSendAdsCall().HasSubscribers()) OnSendAdsCall().Raise(1);
}

void UiController::LeaveGame() {
  GameManager& gm = GameManager::Instance();
  // Set before the branch so that it holds for both the training and the online way out.
  gm.isMenuAd = true;
  if (gm.isTrainingMode) {
    GoMainMenu();
    return;
  }
  Show(LoadingObj, true);
  // The leave goes through the scene's one way out, which also returns to the menu when the
  // server never answers.
  RaceLeave* leave = GetComponent<RaceLeave>();
  if (!leave) leave = gameObject().AddComponent<RaceLeave>();
  leave->Leave();
}

void UiController::LeaveWithNotice(const std::string& notice) {
  if (engine::Text* t = FirstText(WaitTextObj)) t->text = notice;
  Show(WaitTextObj, true);
  LeaveGame();
}

void UiController::TryAgain() {
  GameManager& gm = GameManager::Instance();
  if (!gm.isTrainingMode) {
    ReMatch();
    return;
  }
  Show(LoadingObj, true);
  engine::World::Current().scenes().Load(SceneIndex::Race);
}

void UiController::ReMatch() {
  GameManager& gm = GameManager::Instance();
  if (gm.isTrainingMode) return;
  // Online the race's room is left and the menu matches this client again: reloading the scene
  // would put it back into a room whose race is over.
  if (leaving_) return;
  const auto& room = RoomManager::CurrentRoom();
  auto tier = Rematch::TierAfterRace(room ? room->Name : "", gm.Mycash);
  if (!tier) {
    // Nothing here clears this flag, so further rematch presses during the notice do not start a
    // second one.
    leaving_ = true;
    StartCoroutine(NoticeThenLeave(kNoCashNotice));
    return;
  }
  // The request has to be stored before leaving, because the menu does the matching after this
  // scene is gone.
  Rematch::Pending() = Rematch::Request{gm.RoomMode, std::move(*tier)};
  LeaveGame();
}

engine::Routine UiController::NoticeThenLeave(std::string notice) {
  if (engine::Text* t = FirstText(WaitTextObj)) t->text = notice;
  // The board the button was on would cover the notice; the race is being left anyway.
  Show(ResultObj, false);
  Show(WaitTextObj, true);
  // Real time, so the notice ends even while the time scale is 0.
  co_await engine::WaitRealtime(kNoticeShown);
  LeaveGame();
}

void UiController::GoMainMenu() {
  Show(LoadingObj, true);
  // Cleared before the load, so the next race is not taken for a training run.
  GameManager::Instance().isTrainingMode = false;
  engine::World::Current().scenes().Load(SceneIndex::Splash);
}

void UiController::ResultWaitBtn(int32_t val) { Show(GoMenu, val != 0); }

void UiController::HideRoster() {
  if (hiddenRoster_) return;
  auto* roster = engine::FindObjectOfType<PlayerInfo>();
  auto* canvas = roster ? roster->GetComponent<engine::Canvas>() : nullptr;
  // A canvas that is already off is not remembered, so OnDestroy turns on only what this
  // controller turned off.
  if (!canvas || !canvas->enabled()) return;
  canvas->SetEnabled(false);
  hiddenRoster_ = canvas;
}

void UiController::OnDestroy() {
  // The roster comes along to the next scene (the menu, or the next race) and shows again there.
  if (engine::Canvas* canvas = hiddenRoster_.get()) canvas->SetEnabled(true);
  hiddenRoster_ = {};
}

void UiController::ShowResult(const net::Rank& rankplInfo, int rank) {
  Show(ResultObj, true);
  HideRoster();
  // rank counts from 0 here: rank 2 fills PlInfo[2] and is passed on as place 3. Values outside 1
  // to 4 use row 0.
  const int row = rank >= 1 && rank <= 4 ? rank : 0;
  Show(PlInfo[row], true);
  const bool timeTrial = GameManager::Instance().RoomMode == 1;
  if (engine::GameObject* header = Child(Child(ResultObj, 0), 0))
    if (auto* img = header->GetComponent<engine::Image>()) img->sprite = timeTrial ? RHeaderTime : RHeaderGen;
  if (HeaderTitle) HeaderTitle->text = timeTrial ? "Time trial results" : "Race results";
  if (!PlInfo[row]) return;
  if (auto* info = PlInfo[row]->GetComponent<ShowResultUi>()) {
    const ControllerLogic* logic = GetComponent<ControllerLogic>();
    // While no paid amount is known, the own row falls back to the prize computed from its place.
    const auto paid = logic ? logic->paid() : std::nullopt;
    // The flag is set only when the row reports that it played, so a list without the own first
    // place does not use up the fanfare.
    if (info->ShowPlResultInfo(rankplInfo, rank + 1, paid, !winSoundPlayed_)) winSoundPlayed_ = true;
  }
}

void UiController::UpdateCash() {
  if (engine::Text* t = FirstText(CashGamePlay)) t->text = ConDecimal(GameManager::Instance().RacePrice);
}

std::string UiController::ConDecimal(int64_t Value) { return RaceMoney::ConDecimal(Value, RaceMoney::Suffix::Pot); }

}  // namespace game
