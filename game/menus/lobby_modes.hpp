#pragma once

#include <cstdint>

#include "engine/core/component.hpp"
#include "engine/core/event.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/ref.hpp"

namespace engine {
class Text;
}

namespace game {

class GetFbPic;
class RoomMenu;

// The race-mode buttons of the lobby, until the full main menu takes them over: a mode button
// checks that the purse pays an entry (200 at least), stores the mode, shows the loading overlay
// and starts matchmaking. When the server has opened the room this client created, the race scene
// is loaded; a refused request drops the overlay again.
class LobbyModes : public engine::Component {
 public:
  static constexpr int64_t kMinimumPurse = 200;

  engine::Ref<RoomMenu> roomMenu;
  engine::Ref<engine::GameObject> loading;  // overlay while matchmaking runs
  engine::Ref<engine::GameObject> cashErr;  // "not enough cash" notice
  engine::Ref<engine::Text> playerText;     // name and purse
  engine::Ref<GetFbPic> picture;            // the player's picture

  void NationHuntMode() { Play(0); }
  void TimeTrailMode() { Play(1); }
  void FlatRaceMode() { Play(2); }
  void LoadingUI(int32_t val);

  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override { loadingEvent_.Unsubscribe(); }

 private:
  void Play(uint8_t mode);
  engine::Subscription loadingEvent_;
  bool loadStarted_ = false;
};

}  // namespace game
