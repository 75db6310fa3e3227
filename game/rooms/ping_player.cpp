#include "game/rooms/ping_player.hpp"

#include <string>

#include "engine/core/game_object.hpp"
#include "engine/core/object_api.hpp"
#include "engine/core/time.hpp"
#include "engine/platform/log.hpp"
#include "game/core/game_manager.hpp"
#include "game/rooms/player_info.hpp"
#include "game/rooms/player_listing.hpp"
#include "game/rooms/room_manager.hpp"

namespace game {

void PingPlayer::Awake() {
  // "Past sign-in": the sign-in scene clears it, and then the roster goes with this object.
  GameManager::Instance().isGamePlay = true;
  reset_ = RoomManager::onStartPingInRoom().Subscribe([this] { ResetPing(); });
  received_ = RoomManager::onPingReceive().Subscribe([this](uint32_t id) { OnReceivedPing(id); });
  Isping = true;
}

void PingPlayer::OnDestroy() {
  reset_.Unsubscribe();
  received_.Unsubscribe();
}

void PingPlayer::ResetPing() {
  Isping = false;
  pingTimer = 1;
}

void PingPlayer::LateUpdate() {
  GameManager& gm = GameManager::Instance();
  if (gm.InRoom && !Isping && PlayerInfo::_playerListings().size() > 1) {
    if (pingTimer <= kDue) {
      Isping = true;
      OnSendPing();
    }
    pingTimer -= engine::Time::deltaTime() / pingwait;
  }
  if (!gm.isGamePlay) {
    PlayerInfo::created() = false;
    engine::Destroy(&gameObject());
  }
}

void PingPlayer::OnSendPing() {
  GameManager& gm = GameManager::Instance();
  if (!gm.InRoom) return;
  RoomManager::SendPing();
  auto& rows = PlayerInfo::_playerListings();
  engine::LogInfo("probe sent to a room of " + std::to_string(rows.size()));
  const uint32_t me = gm.MyPlayer ? gm.MyPlayer->Id : 0;
  for (auto& row : rows)
    if (row && row->Player && row->Player->Id != me) ++row->Player->Ping;
  CheckNotPingPl();
}

void PingPlayer::OnReceivedPing(uint32_t pingId) {
  for (auto& row : PlayerInfo::_playerListings())
    if (row && row->Player && row->Player->Id == pingId) {
      row->Player->Ping = 0;
      engine::LogInfo("probe from member " + std::to_string(pingId));
      return;
    }
}

void PingPlayer::CheckNotPingPl() {
  GameManager& gm = GameManager::Instance();
  if (!gm.InRoom) return;  // suspended until the next room
  // A rider that has finished keeps probing, so those still racing do not remove it as silent;
  // only its own check of the others stops.
  if (!gm.FinishLap) {
    for (auto& row : PlayerInfo::_playerListings())
      if (row && row->Player && row->Player->Ping >= kSilentCycles) {
        engine::LogWarning("member " + std::to_string(row->Player->Id) + " is silent; asking to remove it");
        RoomManager::KickPlayer(row->Player->Id);
      }
  }
  Isping = false;
  pingTimer = 1;
}

}  // namespace game
