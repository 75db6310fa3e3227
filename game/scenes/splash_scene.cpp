#include "game/scenes/splash_scene.hpp"

#include "engine/core/game_object.hpp"
#include "engine/core/object_api.hpp"
#include "game/core/game_control.hpp"
#include "game/core/server_client.hpp"
#include "game/core/splash_loading.hpp"

namespace game {

engine::GameObject* CreateConnectionObject() {
  engine::GameObject* o = engine::GameObject::Create("GameControl");
  // The client first: GameControl takes it from the object when it wakes.
  o->AddComponent<ServerClient>();
  o->AddComponent<GameControl>();
  return o;
}

void BuildSplashScene() {
  if (!GameControl::Client() && !engine::FindObjectOfType<GameControl>(true)) CreateConnectionObject();

  engine::GameObject* canvas = engine::GameObject::Create("Canvas");
  engine::GameObject::Create("Title", &canvas->transform());
  engine::GameObject::Create("Loading", &canvas->transform());

  engine::GameObject::Create("SplashLoading")->AddComponent<SplashLoading>();
}

}  // namespace game
