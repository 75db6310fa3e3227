/*
 * Switches the room panel between its list, form and in-room views and passes button actions on to
 * RoomManager. Awake subscribes to the join and leave events, and those, not the Create and
 * LeaveRoom calls, change the view. After either call the panel therefore stays as it is until the
 * server's success reply arrives.
 */
#include "game/rooms/room_menu.hpp"

#include "engine/ui/button.hpp"
#include "engine/ui/text.hpp"
#include "game/core/game_manager.hpp"
#include "game/core/preferences.hpp"
#include "game/rooms/menu_manager.hpp"
#include "game/rooms/room_layout_group.hpp"
#include "game/rooms/room_name_input.hpp"

namespace game {

namespace {

void Show(const engine::Ref<engine::GameObject>& panel, bool on) {
  if (panel) panel->SetActive(on);
}

}  // namespace

void RoomMenu::Awake() {
  _mainMenuManager = GetComponent<MenuManager>();
  if (_mainMenuManager) _mainMenu = _mainMenuManager->MainMenu;
  leave_ = RoomManager::onSuccessfulLeaveRoom().Subscribe([this] { OnLeaveRoom(); });
  join_ = RoomManager::onSuccessfulJoinRoom().Subscribe(
      [this](const RoomManager::PlayerList& players) { OnJoinedRoom(players); });
}

void RoomMenu::OnDestroy() {
  leave_.Unsubscribe();
  join_.Unsubscribe();
}

void RoomMenu::OnEnable() {
  // Inside a room the views keep their state, so reopening the panel shows the in-room view again.
  if (RoomManager::CurrentRoom()) return;
  Show(OutOfRoom, true);
  Show(CreatingRoom, false);
  Show(InRoom, false);
}

void RoomMenu::Update() {
  if (StartButton) StartButton->interactable = RoomManager::IsHost();
}

void RoomMenu::Refresh() {
  // The purpose is queued before the request goes out, because answers are matched to purposes in
  // request order.
  if (_roomLayoutGroup) {
    _roomLayoutGroup->DeleteOldRooms();
    _roomLayoutGroup->ExpectMatchmaking();
  }
  RoomManager::GetOpenRooms();
}

void RoomMenu::ListRooms() {
  if (RoomManager::CurrentRoom()) return;
  if (_roomLayoutGroup) _roomLayoutGroup->ListOpenRooms();
}

void RoomMenu::CreateRoom() {
  Show(OutOfRoom, false);
  Show(CreatingRoom, true);
}

void RoomMenu::Create() {
  const std::string name = _roomNameInput ? _roomNameInput->CustomRoomName : std::string();
  // An empty name or one of only spaces and tabs finds nothing and is refused; " ab" passes and
  // keeps its leading space.
  if (name.find_first_not_of(" \t") == std::string::npos) {
    if (CreateMessage) CreateMessage->text = kNameNeeded;
    return;
  }
  if (CreateMessage) CreateMessage->text.clear();
  RoomManager::CreateRoom(name, true, Preferences::Instance().ItemSelected(), GameManager::Instance().RoomMode);
}

void RoomMenu::BackToRoomlist() {
  Show(CreatingRoom, false);
  Show(OutOfRoom, true);
}

void RoomMenu::BackToMenu() {
  // In a room only the surrounding panel is hidden.
  if (!RoomManager::CurrentRoom()) {
    Show(InRoom, false);
    Show(CreatingRoom, false);
  }
  if (_mainMenuManager) Show(_mainMenuManager->RoomMenu, false);
  Show(_mainMenu, true);
}

void RoomMenu::LeaveRoom() { RoomManager::LeaveRoom(); }

void RoomMenu::StartGame() { RoomManager::StartGame(); }

void RoomMenu::OnJoinedRoom(const RoomManager::PlayerList&) {
  Show(CreatingRoom, false);
  Show(OutOfRoom, false);
  Show(InRoom, true);
}

void RoomMenu::OnLeaveRoom() {
  Refresh();
  Show(OutOfRoom, true);
  Show(InRoom, false);
}

}  // namespace game
