#include "game/scenes/login_scene.hpp"

#include "engine/core/game_object.hpp"
#include "game/login/login_manager.hpp"
#include "game/login/rsa.hpp"

namespace game {

void BuildLoginScene() {
  // The key wakes with the scene, before the screen can send its first request.
  engine::GameObject::Create("Rsa")->AddComponent<Rsa>();
  engine::GameObject::Create("LoginManager")->AddComponent<LoginManager>();
}

}  // namespace game
