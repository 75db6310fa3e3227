/*
 * Charges the entry fee of an online race: the room's name gives the fee, five fees make the pot,
 * the fee leaves the purse, and only then are the HUD and the server told, so that they get the
 * reduced amount.
 */
#include "game/race/race_info.hpp"

#include <string>

#include "engine/platform/log.hpp"
#include "engine/platform/settings_store.hpp"
#include "game/core/game_manager.hpp"
#include "game/core/pref_keys.hpp"
#include "game/race/controller_logic.hpp"
#include "game/race/race_money.hpp"
#include "game/race/ui_controller.hpp"
#include "game/rooms/room_manager.hpp"

namespace game {

void RaceInfo::Start() {
  logicScript = GetComponent<ControllerLogic>();
  Ui_script = GetComponent<UiController>();
}

void RaceInfo::CashForRound() {
  GameManager& gm = GameManager::Instance();
  const auto& room = RoomManager::CurrentRoom();
  const std::string name = room ? room->Name : std::string();
  const int64_t fee = RaceMoney::EntryFee(name);
  // A room really named after the lowest fee gets the same price without being a fallback, so only
  // other names are logged.
  if (fee == RaceMoney::kLowestFee && name != std::to_string(RaceMoney::kLowestFee))
    engine::LogWarning("room name \"" + name + "\" is no entry fee; the race is priced as the lowest tier");
  gm.RacePrice = fee * 5;
  engine::LogInfo("race starts with " + std::to_string(logicScript ? logicScript->PlayerList.size() : 0) +
                  " members; pot " + std::to_string(gm.RacePrice) + ", fee " + std::to_string(fee));
  MyCash(fee);
  UpdateCash();
}

void RaceInfo::MyCash(int64_t takecash) {
  GameManager& gm = GameManager::Instance();
  // A purse smaller than the fee ends at 0 instead of going negative: 300 minus 500 gives 0.
  gm.Mycash = gm.Mycash - takecash > 0 ? gm.Mycash - takecash : 0;
}

void RaceInfo::UpdateCash() {
  if (Ui_script) Ui_script->UpdateCash();
  RoomManager::UpdateMyCash(GameManager::Instance().Mycash, engine::Prefs::GetString(PrefKeys::username));
}

}  // namespace game
