#include "engine/core/scene_manager.hpp"

#include "engine/core/world.hpp"

namespace engine {

void SceneManager::LoadScene(int buildIndex) { World::Current().LoadScene(buildIndex); }
void SceneManager::LoadScene(std::string_view name) { World::Current().LoadScene(name); }
AsyncOperation& SceneManager::LoadSceneAsync(int buildIndex) { return World::Current().LoadSceneAsync(buildIndex); }
AsyncOperation& SceneManager::LoadSceneAsync(std::string_view name) { return World::Current().LoadSceneAsync(name); }
const std::string& SceneManager::GetActiveSceneName() { return World::Current().activeSceneName(); }
int SceneManager::GetActiveSceneIndex() { return World::Current().activeSceneIndex(); }

}  // namespace engine
