#include "game/core/splash_loading.hpp"

#include <algorithm>

#include "engine/core/scene_manager.hpp"
#include "engine/core/world.hpp"
#include "engine/ui/image.hpp"
#include "game/core/game_manager.hpp"

namespace game {

void SplashLoading::Start() {
  GameManager::Instance().isStartLogin = 0;
  // Real time: a scene left with the game paused must not hold the splash forever.
  startTime_ = engine::World::Current().frameTime().unscaledTime();
  StartCoroutine(LoadNextScene());
}

void SplashLoading::Update() {
  if (!progressBar) return;
  double elapsed = engine::World::Current().frameTime().unscaledTime() - startTime_;
  progressBar->fillAmount = static_cast<float>(std::clamp(elapsed / kWaitSeconds, 0.0, 1.0));
}

engine::Routine SplashLoading::LoadNextScene() {
  co_await engine::WaitRealtime(kWaitSeconds);
  engine::SceneManager::LoadScene(1);
}

}  // namespace game
