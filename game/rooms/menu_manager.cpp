/*
 * Drops the current room when the menu starts and again on the server's LogoutSuccess, which also
 * leaves the room and loads the Login scene.
 */
#include "game/rooms/menu_manager.hpp"

#include "engine/core/scene_manager.hpp"
#include "engine/platform/log.hpp"
#include "game/core/game_control.hpp"
#include "game/rooms/room_manager.hpp"
#include "net/client_events.hpp"
#include "net/login_subjects.hpp"

namespace game {

void MenuManager::OnDataHandler(const net::MessageReceivedEventArgs& e) {
  if (e.Tag() != net::LoginSubjects::LogoutSuccess) return;
  RoomManager::CurrentRoom().reset();
  RoomManager::LeaveRoom();
  engine::SceneManager::LoadScene("Login");
}

void MenuManager::Awake() {
  RoomManager::CurrentRoom().reset();
  ServerClient* client = GameControl::Client();
  if (!client) {
    engine::LogWarning("MenuManager: there is no connection object; the sign-out reply is not watched");
    return;
  }
  // The handler is static and the lambda captures nothing, so a message never reaches into this
  // component; OnDestroy ends the subscription.
  subscription_ = client->MessageReceived.Subscribe(
      [](ServerClient&, const net::MessageReceivedEventArgs& e) { OnDataHandler(e); });
}

}  // namespace game
