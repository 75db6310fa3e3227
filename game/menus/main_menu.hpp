#pragma once

#include "engine/core/component.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/ref.hpp"

namespace engine {
class Button;
class Text;
}  // namespace engine

namespace game {

class MenuManager;

// The main menu panel's room and sign-in buttons. The room button opens the room panel (or, while
// not signed in, the sign-in scene) and reads "Back to Lobby" while this client is in a room; the
// second button signs out, or reads "Login" and leads back to sign-in.
class MainMenu : public engine::Component {
 public:
  engine::Ref<engine::Text> RoomButtonText;
  engine::Ref<engine::Button> RoomButton;
  engine::Ref<engine::Text> LogoutButtonText;

  void Rooms();
  void Logout();
  void Quit();

  void Awake() override;
  void Update() override;

 private:
  engine::Ref<MenuManager> _mainMenuManager;  // on the parent object
  engine::Ref<engine::GameObject> _roomMenu;
};

}  // namespace game
