#pragma once

#include "engine/core/component.hpp"
#include "engine/core/event.hpp"
#include "engine/core/ref.hpp"

namespace engine {
class GameObject;
}

namespace game {

// Tells the player when the server drops the connection (a closing of our own says nothing): it
// shows `notice`, whose buttons the scene wires to Reconnect or to closing the notice.
class ConnectionNotice : public engine::Component {
 public:
  static constexpr const char* kLost = "Connection to the server lost.";

  engine::Ref<engine::GameObject> notice;

  // Drops the connection object and starts over from the splash, which connects anew.
  static void Reconnect();

  void Start() override;
  void OnDestroy() override { disconnected_.Unsubscribe(); }

 private:
  engine::Subscription disconnected_;
};

}  // namespace game
