/*
 * Hooks the client's disconnect event to the notice, and offers the restart that its button runs.
 */
#include "game/screens/connection_notice.hpp"

#include "engine/core/game_object.hpp"
#include "engine/core/object_api.hpp"
#include "engine/core/world.hpp"
#include "game/core/game_control.hpp"
#include "game/core/server_client.hpp"
#include "game/scenes/scene_list.hpp"

namespace game {

void ConnectionNotice::Start() {
  ServerClient* client = GameControl::Client();
  if (!client) return;
  disconnected_ = client->Disconnected.Subscribe([this](ServerClient&, const net::DisconnectedEventArgs&) {
    if (notice) notice->SetActive(true);
  });
}

void ConnectionNotice::Reconnect() {
  // The splash makes a connection object only when none exists, so the old one has to go first.
  if (auto* control = engine::FindObjectOfType<GameControl>(true)) engine::Destroy(&control->gameObject());
  engine::World::Current().scenes().Load(SceneIndex::Splash);
}

}  // namespace game
