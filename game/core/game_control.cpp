/*
 * Keeps the connection object alive across scene loads and publishes its ServerClient in the
 * world's static storage, where Client finds it without a GameControl at hand.
 */
#include "game/core/game_control.hpp"

#include "engine/core/object_api.hpp"
#include "engine/core/world.hpp"
#include "engine/platform/log.hpp"

namespace game {

namespace {
struct Statics {
  engine::Ref<ServerClient> Client;
};
}  // namespace

ServerClient* GameControl::Client() { return engine::World::Current().Static<Statics>().Client.get(); }

void GameControl::Awake() {
  engine::DontDestroyOnLoad(&gameObject());
  client = GetComponent<ServerClient>();
  if (!client) engine::LogError("GameControl on " + name() + " needs a ServerClient on the same object");
  // Stored even when no ServerClient was found; Client then returns null, so callers must test it.
  engine::World::Current().Static<Statics>().Client = client;
}

void GameControl::TryConnect() {
  if (client) client->TryConnect();
}

bool GameControl::Connected2() const { return client && client->Connected(); }

}  // namespace game
