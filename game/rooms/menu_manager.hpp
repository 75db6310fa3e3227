#pragma once

#include "engine/core/component.hpp"
#include "engine/core/event.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/ref.hpp"

namespace net {
struct MessageReceivedEventArgs;
}

namespace game {

// Holds the lobby's two panels and watches for the server's sign-out reply, which ends any room
// visit and returns to the sign-in scene. The menu scene starts outside any room.
class MenuManager : public engine::Component {
 public:
  engine::Ref<engine::GameObject> MainMenu;  // the main menu panel
  engine::Ref<engine::GameObject> RoomMenu;  // the room panel

  // Reacts to the login plug-in's LogoutSuccess only.
  static void OnDataHandler(const net::MessageReceivedEventArgs& e);

  void Awake() override;
  void OnDestroy() override { subscription_.Unsubscribe(); }

 private:
  engine::Subscription subscription_;
};

}  // namespace game
