/*
 * Keeps the panel's labels in step with the sign-in and room state, and carries out its buttons.
 * Update polls that state, so no event has to be subscribed to. Awake finds the MenuManager on the
 * parent and takes from it the room panel that Rooms later shows in place of this one.
 */
#include "game/menus/main_menu.hpp"

#include "engine/core/application.hpp"
#include "engine/core/scene_manager.hpp"
#include "engine/platform/log.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/text.hpp"
#include "game/login/login.hpp"
#include "game/login/login_manager.hpp"
#include "game/rooms/menu_manager.hpp"
#include "game/rooms/room_manager.hpp"

namespace game {

void MainMenu::Awake() {
  if (engine::Transform* parent = transform().parent())
    _mainMenuManager = parent->gameObject().GetComponent<MenuManager>();
  if (!_mainMenuManager) {
    engine::LogError("MainMenu on " + name() + " needs a MenuManager on its parent object");
    return;
  }
  _roomMenu = _mainMenuManager->RoomMenu;
}

void MainMenu::Update() {
  const bool signedIn = LoginManager::IsLoggedIn();
  if (RoomButtonText) RoomButtonText->text = RoomManager::CurrentRoom() ? "Back to Lobby" : "Rooms";
  if (RoomButton) RoomButton->interactable = signedIn;
  if (LogoutButtonText) LogoutButtonText->text = signedIn ? "Logout" : "Login";
}

void MainMenu::Rooms() {
  if (!LoginManager::IsLoggedIn()) {
    engine::SceneManager::LoadScene("Login");
    return;
  }
  gameObject().SetActive(false);
  if (_roomMenu) _roomMenu->SetActive(true);
}

void MainMenu::Logout() {
  // Set before the sign-out goes out, so the mark already stands when its reply is handled.
  Login::SignedOutByPlayer() = true;
  LoginManager::Logout();
}

void MainMenu::Quit() { engine::Application::Quit(); }

}  // namespace game
