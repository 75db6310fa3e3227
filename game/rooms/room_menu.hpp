#pragma once

#include "engine/core/component.hpp"
#include "engine/core/event.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/ref.hpp"
#include "game/rooms/room_manager.hpp"

namespace engine {
class Button;
class Text;
}  // namespace engine

namespace game {

class MenuManager;
class RoomLayoutGroup;
class RoomNameInput;

// The room panel: the room list, the room form and the in-room view with its start button, and the
// entry point of matchmaking (Refresh). Sits on the object of the MenuManager.
class RoomMenu : public engine::Component {
 public:
  engine::Ref<RoomLayoutGroup> _roomLayoutGroup;
  engine::Ref<RoomNameInput> _roomNameInput;
  engine::Ref<engine::GameObject> OutOfRoom;     // the room list
  engine::Ref<engine::GameObject> CreatingRoom;  // the room form
  engine::Ref<engine::GameObject> InRoom;        // the in-room view
  engine::Ref<engine::Button> StartButton;       // takes clicks only on the host
  engine::Ref<engine::Text> CreateMessage;       // on the room form: why nothing was created

  static constexpr const char* kNameNeeded = "Type a name for the room first.";

  // Clears the room list and asks for the open rooms; matchmaking runs on the answer.
  void Refresh();
  // Shows the open rooms in the room list (no matchmaking); when the room panel opens.
  void ListRooms();
  void CreateRoom();  // opens the room form
  void Create();      // creates a room with the typed name
  void LeaveRoom();
  void BackToRoomlist();
  void BackToMenu();
  void StartGame();

  void OnJoinedRoom(const RoomManager::PlayerList& playerList);
  void OnLeaveRoom();

  void Awake() override;
  void OnEnable() override;
  void Update() override;
  void OnDestroy() override;

 private:
  engine::Ref<MenuManager> _mainMenuManager;
  engine::Ref<engine::GameObject> _mainMenu;
  engine::Subscription leave_, join_;
};

}  // namespace game
