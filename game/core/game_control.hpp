#pragma once

#include "engine/core/ref.hpp"
#include "engine/core/singleton.hpp"
#include "game/core/server_client.hpp"

namespace game {

// The controller of the persistent connection object: keeps the object across scene loads and
// publishes its messaging client, through which every protocol client reaches the server.
class GameControl : public engine::Singleton<GameControl> {
 public:
  // The messaging client on the same object (set when this component wakes).
  engine::Ref<ServerClient> client;

  // The messaging client of the connection object; absent before it woke and once it is destroyed
  // (after going offline, until the start-up scene builds a new one).
  static ServerClient* Client();

  void Awake() override;

  // Connects again with the client's configured settings.
  void TryConnect();
  // Whether the messaging client is connected.
  bool Connected2() const;
};

}  // namespace game
