#include "game/core/splash_loading.hpp"

#include "engine/core/scene_manager.hpp"
#include "game/core/game_manager.hpp"

namespace game {

void SplashLoading::Start() {
  GameManager::Instance().isStartLogin = 0;
  StartCoroutine(LoadNextScene());
}

engine::Routine SplashLoading::LoadNextScene() {
  co_await engine::Wait(kWaitSeconds);
  engine::SceneManager::LoadScene(1);
}

}  // namespace game
