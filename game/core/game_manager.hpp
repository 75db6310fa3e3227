#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "game/rooms/player.hpp"

namespace game {

// The state one scene hands to the next: who is signed in, the purse, the chosen race mode and the
// race flags. One record per client world, made on the first call of Instance and never replaced;
// each screen resets the fields it owns.
class GameManager {
 public:
  static GameManager& Instance();

  int32_t CurrentLevel = 1;
  std::optional<std::string> GameStatus;  // absent while a level runs, "Loose" once its time ran out
  bool MyFinish = false;
  std::string RoomName = "500";
  bool InRoom = false;
  uint8_t RoomMode = 0;  // 0 hurdle race, 1 time trial, 2 flat race
  bool isTrainingMode = false;
  float TrackTimeSpend = 0;
  bool FinishLap = false;
  bool isStartGame = false;
  float TimeTrailInfo = 0;
  uint32_t MasterId = 0;
  int32_t RegisterType = 0;  // 1 guest, 2 Facebook-linked, 3 personal
  int64_t Mycash = 0;
  int64_t RacePrice = 0;
  bool isGamePlay = false;
  bool isMenuAd = false;
  // Shared with the room roster, which may hold the same record.
  std::shared_ptr<Player> MyPlayer;
  std::string MyFbId = "notfb";
  std::optional<std::string> FbName;
  bool isFbLogin = false;
  uint32_t Private_Pid = 0;
  int32_t isStartLogin = 0;  // automatic sign-in retries since start-up; -10 once the main menu ran
  bool isFirstAd = false;
};

}  // namespace game
