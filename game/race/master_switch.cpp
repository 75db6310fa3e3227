/*
 * Listens for the server naming a new host and records it on this client. If this client is the
 * one named and the race has not started, it waits briefly and then has ControllerLogic check the
 * members again. The host flags are set before that wait, so the check runs with this client
 * already marked as host.
 */
#include "game/race/master_switch.hpp"

#include <string>

#include "engine/platform/log.hpp"
#include "game/core/game_control.hpp"
#include "game/core/game_manager.hpp"
#include "game/race/controller_logic.hpp"
#include "game/rooms/player_info.hpp"
#include "game/rooms/room_manager.hpp"

namespace game {

void MasterSwitch::Start() {
  masterChange_ = PlayerInfo::onMasterChange().Subscribe([this](uint32_t id) { onMasterChange(id); });
}

void MasterSwitch::onMasterChange(uint32_t NewHostId) {
  GameManager& gm = GameManager::Instance();
  const bool me = gm.MyPlayer && gm.MyPlayer->Id == NewHostId;
  isMaster = me;
  if (me) {
    engine::LogInfo("this client is the room's host now");
    // The room client's flag is the one the race reads; it was set by the member-left notice.
    RoomManager::IsHost() = true;
    gm.MyPlayer->IsHost = true;
    if (!gm.isStartGame) StartCoroutine(MasterNow());
  }
  // Recorded on each client, whether or not it is the new host.
  gm.MasterId = NewHostId;
}

engine::Routine MasterSwitch::MasterNow() {
  co_await engine::Wait(ControllerLogic::kHandOverWait);
  engine::LogInfo("taking over the start of the race");
  GameManager& gm = GameManager::Instance();
  // Checked again because the race may have started or ended during the wait.
  if (gm.isStartGame || gm.FinishLap) co_return;
  // ControllerLogic is looked up on this same object; without it the hand-over does nothing more.
  if (auto* logic = GetComponent<ControllerLogic>()) logic->CheckPlayers();
}

void MasterSwitch::OnApplicationPause(bool /*paused*/) {
  if (!GameControl::Client()) {
    engine::LogError("No client assigned to DragObject!");
    return;
  }
  if (GameManager::Instance().InRoom) RoomManager::LeaveRoom();
}

}  // namespace game
