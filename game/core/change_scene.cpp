/*
 * Forwards scene changes to the SceneManager and lists its two methods by name in a message table.
 */
#include "game/core/change_scene.hpp"

#include "engine/core/scene_manager.hpp"

namespace game {

void ChangeScene::LoadSceneIndex(int index) { engine::SceneManager::LoadScene(index); }

void ChangeScene::LoadStartScene() { engine::SceneManager::LoadScene(0); }

const engine::MessageTable& ChangeScene::Messages() const {
  // Built once and shared by all instances; a new method needs an entry here to be found by name.
  static const engine::MessageTable table{{"LoadSceneIndex", &ChangeScene::LoadSceneIndex},
                                          {"LoadStartScene", &ChangeScene::LoadStartScene}};
  return table;
}

}  // namespace game
