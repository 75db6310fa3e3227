#pragma once

#include "engine/core/component.hpp"
#include "engine/core/event.hpp"
#include "engine/core/ref.hpp"
#include "engine/core/routine.hpp"
#include "game/core/connection_watch.hpp"

namespace engine {
class GameObject;
class Text;
}  // namespace engine

namespace game {

class GameControl;

// The connectivity watchdog on the persistent connection object. Late in every frame it looks at
// the server connection and covers the screen with its own alert canvas when the connection is
// down ("Not connected to server") or the machine has no internet ("Establish Internet
// Connection"). The alert's buttons retry, quit, or drop to an offline training ride, which
// destroys the connection object. While the connection is down it also clears GameManager.InRoom.
//
// The canvas (`CanvasObj`) has the alert box as its first child, whose first child holds the
// text, and the waiting indicator as its second child.
class NetworkConnMsg : public ConnectionWatch, public engine::Component {
 public:
  static constexpr const char* kNotConnected = "Not connected to server";
  static constexpr const char* kNoInternet = "Establish Internet Connection";
  static constexpr float kRetryWait = 2;       // seconds before a retry with internet looks again
  static constexpr float kRecheckWait = 4;     // seconds before a retry without internet looks again
  static constexpr float kStartTimerWait = 1;  // seconds after a connect before the canvas goes
  static constexpr float kOfflineDelay = 1;    // seconds between the offline button and the ride

  engine::Ref<engine::GameObject> CanvasObj;
  engine::Ref<engine::GameObject> AlertObj;
  engine::Ref<engine::GameObject> LoadingObj;
  engine::Ref<engine::Text> AlertText;
  engine::Ref<GameControl> Cont_script;
  bool isConnCheck = false;
  bool isInternetLose = false;

  // Raised by CheckInternetNow when the machine has no internet (one event per client world).
  static engine::Event<>& onInternet();
  // Whether the internet can be reached; raises onInternet when it cannot.
  static bool CheckInternetNow();

  void Start() override;
  void LateUpdate() override;
  void OnDestroy() override;

  // The alert's buttons.
  void TryConnected();
  void Quit();
  void OfflineModeTraning();
  // The level mode, without the server (as the training ride, the connection object goes).
  void OfflineLevels();
  // Destroys the whole connection object (its client closes the connection).
  void OffOnlineMode();

  // After every successful connect (the messaging client starts it on this object).
  engine::Routine StartTimer() override;

  void CheckNetwork(bool isConn);
  void NoInternet();
  void OnObj();
  void OffObj();

 private:
  static bool InternetReachable();
  engine::Routine WaitTime();
  engine::Routine TimerConn();
  engine::Routine ConnectThenResume();
  engine::Routine OfflineRide();
  engine::Routine OfflineLevelMode();
  void StopRecheck();

  engine::RoutineId recheckRoutine_;
  engine::Subscription offlineSub_;
  engine::Subscription internetSub_;
};

}  // namespace game
