/*
 * Watches the server connection from LateUpdate and drives the alert canvas through two flags.
 * isConnCheck pauses the poll while a retry runs, and isInternetLose keeps the no-internet alert
 * from being replaced by the not-connected one. A retry starts in TryConnected, waits in WaitTime
 * or TimerConn, and either shows the alert again or goes through ConnectThenResume to OffObj,
 * which lets the poll resume. The offline buttons load a scene and then destroy the whole
 * connection object.
 */
#include "game/core/network_conn_msg.hpp"

#include "engine/core/application.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/object_api.hpp"
#include "engine/core/world.hpp"
#include "engine/platform/log.hpp"
#include "engine/ui/text.hpp"
#include "game/core/game_control.hpp"
#include "game/core/game_manager.hpp"
#include "game/core/server_client.hpp"
#include "game/login/login.hpp"
#include "game/scenes/scene_list.hpp"

namespace game {

namespace {

struct Statics {
  engine::Event<> onInternet;
};

// Skips a null object and one already in the wanted state, as the poll calls this every frame.
void Show(const engine::Ref<engine::GameObject>& o, bool on) {
  if (o && o->activeSelf() != on) o->SetActive(on);
}

engine::GameObject* ChildOf(const engine::GameObject* parent, int index) {
  if (!parent) return nullptr;
  engine::Transform* child = parent->transform().GetChild(index);
  return child ? &child->gameObject() : nullptr;
}

}  // namespace

engine::Event<>& NetworkConnMsg::onInternet() { return engine::World::Current().Static<Statics>().onInternet; }

bool NetworkConnMsg::InternetReachable() {
  return engine::Application::internetReachability() != engine::NetworkReachability::NotReachable;
}

bool NetworkConnMsg::CheckInternetNow() {
  if (InternetReachable()) return true;
  // Each watchdog that has started answers this through NoInternet.
  if (onInternet().HasSubscribers()) onInternet().Raise();
  return false;
}

void NetworkConnMsg::Start() {
  offlineSub_ = Login::OnOfflineModeCall().Subscribe([this] { OffOnlineMode(); });
  if (!Cont_script) Cont_script = GetComponent<GameControl>();
  // The children are found by position, so their order in the canvas matters: alert first, waiting
  // indicator second.
  AlertObj = ChildOf(CanvasObj.get(), 0);
  LoadingObj = ChildOf(CanvasObj.get(), 1);
  if (engine::GameObject* first = ChildOf(AlertObj.get(), 0)) AlertText = first->GetComponent<engine::Text>();
  if (!AlertObj || !LoadingObj || !AlertText)
    engine::LogError("NetworkConnMsg on " + name() +
                     " needs a canvas with an alert (and its text) and a waiting indicator");
  internetSub_ = onInternet().Subscribe([this] { NoInternet(); });
  engine::Application::SetSleepTimeout(engine::SleepTimeout::NeverSleep);
}

// Both callbacks capture this, so they must not outlast the component.
void NetworkConnMsg::OnDestroy() {
  offlineSub_.Unsubscribe();
  internetSub_.Unsubscribe();
}

void NetworkConnMsg::LateUpdate() {
  // Set by TryConnected and cleared only by OffObj, so after a failed retry the poll stays paused
  // until the player tries again.
  if (isConnCheck) return;
  // A connect attempt under way (the splash's first one, or a reconnect) is not a lost connection:
  // its outcome is awaited before anything is said.
  ServerClient* client = Cont_script ? Cont_script->client.get() : nullptr;
  if (client && client->Connecting()) return;
  if (Cont_script && Cont_script->Connected2()) {
    CheckNetwork(true);
  } else {
    CheckNetwork(false);
    GameManager::Instance().InRoom = false;
  }
}

void NetworkConnMsg::CheckNetwork(bool isConn) {
  // Without this the next poll would hide the no-internet alert or overwrite its text.
  if (isInternetLose) return;
  if (isConn) {
    Show(CanvasObj, false);
    Show(AlertObj, false);
    return;
  }
  StopRecheck();
  Show(CanvasObj, true);
  if (AlertText) AlertText->text = kNotConnected;
  Show(AlertObj, true);
}

void NetworkConnMsg::TryConnected() {
  isConnCheck = true;
  Show(AlertObj, false);
  Show(LoadingObj, true);
  // With internet the next look comes after 2 seconds, without it after 4. Only the second wait is
  // kept in recheckRoutine_, so that a new one can replace it.
  if (InternetReachable()) {
    StartCoroutine(WaitTime());
  } else {
    StopRecheck();
    recheckRoutine_ = StartCoroutine(TimerConn());
  }
}

void NetworkConnMsg::Quit() { engine::Application::Quit(); }

void NetworkConnMsg::OfflineModeTraning() { StartCoroutine(OfflineRide()); }

engine::Routine NetworkConnMsg::OfflineRide() {
  GameManager::Instance().isTrainingMode = true;
  co_await engine::Wait(kOfflineDelay);
  // The load is requested before the object that runs this routine is given up.
  engine::World::Current().scenes().Load(SceneIndex::Race);
  OffOnlineMode();
}

void NetworkConnMsg::OfflineLevels() { StartCoroutine(OfflineLevelMode()); }

engine::Routine NetworkConnMsg::OfflineLevelMode() {
  GameManager::Instance().isTrainingMode = false;
  co_await engine::Wait(kOfflineDelay);
  engine::World::Current().scenes().Load(SceneIndex::Level);
  OffOnlineMode();
}

void NetworkConnMsg::OffOnlineMode() {
  // A button and the Login event can both ask for this; the second request does nothing.
  if (!gameObject().destroyPending()) engine::Destroy(&gameObject());
}

// Hides the canvas but leaves isConnCheck alone, so it does not resume a paused poll.
engine::Routine NetworkConnMsg::StartTimer() {
  co_await engine::Wait(kStartTimerWait);
  Show(LoadingObj, false);
  Show(CanvasObj, false);
}

// The connect runs on the network thread while the frames go on; the waiting indicator stays up
// until its outcome is known, and then the poll resumes, so a failed attempt shows the alert again
// and a later drop is seen as well.
engine::Routine NetworkConnMsg::ConnectThenResume() {
  if (Cont_script && !Cont_script->Connected2()) {
    // The loop below tests both references again each frame, since either object may go while it
    // waits.
    Cont_script->TryConnect();
    while (Cont_script && Cont_script->client && Cont_script->client->Connecting()) co_await engine::NextFrame();
  }
  // Reached on success and failure alike; the next LateUpdate sees which it was and shows the
  // alert if needed.
  OffObj();
}

engine::Routine NetworkConnMsg::WaitTime() {
  co_await engine::Wait(kRetryWait);
  // Looked at again because the internet may have gone during the wait.
  if (InternetReachable()) {
    isInternetLose = false;
    co_await ConnectThenResume();
  } else {
    isInternetLose = true;
    OnObj();
  }
}

engine::Routine NetworkConnMsg::TimerConn() {
  co_await engine::Wait(kRecheckWait);
  if (!InternetReachable()) {
    NoInternet();
    co_return;
  }
  // The internet is back: the no-internet alert has served its purpose, whichever way this ends.
  isInternetLose = false;
  // The branches differ in the poll: OnObj leaves it paused until the player retries, while the
  // other two end in OffObj.
  if (!GameManager::Instance().isGamePlay) {
    // Before sign-in: the alert shows again, and the player retries from it.
    OnObj();
  } else if (Cont_script && Cont_script->Connected2()) {
    OffObj();
  } else {
    co_await ConnectThenResume();
  }
}

void NetworkConnMsg::NoInternet() {
  // Stays set until a later retry finds the internet back, in WaitTime or TimerConn.
  isInternetLose = true;
  if (AlertText) AlertText->text = kNoInternet;
  OnObj();
}

void NetworkConnMsg::OnObj() {
  Show(CanvasObj, true);
  Show(LoadingObj, false);
  Show(AlertObj, true);
}

void NetworkConnMsg::OffObj() {
  Show(CanvasObj, false);
  Show(LoadingObj, false);
  Show(AlertObj, false);
  isConnCheck = false;
}

void NetworkConnMsg::StopRecheck() {
  if (recheckRoutine_) StopCoroutine(recheckRoutine_);
  // Clears the id, so a later call does not try to stop the same routine again.
  recheckRoutine_ = {};
}

}  // namespace game
