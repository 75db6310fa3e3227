/*
 * Forwards each static call to the scenes of the current world, so a world must be current when
 * one is made.
 */
#include "engine/core/scene_manager.hpp"

#include "engine/core/world.hpp"

namespace engine {

void SceneManager::LoadScene(int buildIndex) { World::Current().scenes().Load(buildIndex); }
void SceneManager::LoadScene(std::string_view name) { World::Current().scenes().Load(name); }
// The loader owns the operation and drops it at an end of frame once done, so the reference must
// not be kept.
AsyncOperation& SceneManager::LoadSceneAsync(int buildIndex) { return World::Current().scenes().LoadAsync(buildIndex); }
AsyncOperation& SceneManager::LoadSceneAsync(std::string_view name) {
  return World::Current().scenes().LoadAsync(name);
}
const std::string& SceneManager::GetActiveSceneName() { return World::Current().scenes().activeName(); }
int SceneManager::GetActiveSceneIndex() { return World::Current().scenes().activeIndex(); }

}  // namespace engine
