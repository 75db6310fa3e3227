#include "game/menus/lobby_modes.hpp"

#include <utility>

#include "engine/core/scene_manager.hpp"
#include "engine/ui/text.hpp"
#include "game/core/game_manager.hpp"
#include "game/login/get_fb_pic.hpp"
#include "game/rooms/rematch.hpp"
#include "game/rooms/room_manager.hpp"
#include "game/rooms/room_menu.hpp"
#include "game/scenes/scene_list.hpp"

namespace game {

void LobbyModes::Awake() {
  loadingEvent_ = RoomManager::onMenuLoading().Subscribe([this](int32_t val) { LoadingUI(val); });
}

void LobbyModes::Start() {
  if (picture) picture->GetPicture();
  // Back from a result board's "race again": the same mode and tier at once.
  if (auto request = std::exchange(Rematch::Pending(), std::nullopt)) {
    GameManager::Instance().RoomName = request->tier;
    Play(request->mode);
  }
}

void LobbyModes::Update() {
  if (!playerText) return;
  const GameManager& gm = GameManager::Instance();
  // A social player's account is named by its numeric id; the player knows the profile name.
  std::string name = gm.MyPlayer ? gm.MyPlayer->Name : std::string("Not signed in");
  if (gm.isFbLogin && gm.FbName && !gm.FbName->empty()) name = *gm.FbName;
  playerText->text = name + "   Purse: " + std::to_string(gm.Mycash);
}

void LobbyModes::Play(uint8_t mode) {
  GameManager& gm = GameManager::Instance();
  if (gm.Mycash < kMinimumPurse) {
    if (cashErr) cashErr->SetActive(true);
    return;
  }
  gm.RoomMode = mode;
  gm.isTrainingMode = false;
  if (loading) loading->SetActive(true);
  if (roomMenu) roomMenu->Refresh();
}

void LobbyModes::LoadingUI(int32_t val) {
  if (val == 0) {
    if (loading) loading->SetActive(false);
    return;
  }
  if (val == 1 && !loadStarted_) {
    loadStarted_ = true;
    engine::SceneManager::LoadSceneAsync(SceneIndex::Race);
  }
}

}  // namespace game
