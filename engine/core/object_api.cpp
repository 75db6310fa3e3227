/*
 * Forwards the free functions for copying, destroying and keeping objects to the cloner, destroy
 * queue and lifecycle of the world current on the calling thread.
 */
#include "engine/core/object_api.hpp"

namespace engine {

GameObject* Instantiate(const GameObject& original) { return World::Current().cloner().Instantiate(original, nullptr); }

GameObject* Instantiate(const GameObject& original, Transform* parent) {
  return World::Current().cloner().Instantiate(original, parent);
}

GameObject* Instantiate(const GameObject& original, Vector3 position, Quaternion rotation, Transform* parent) {
  GameObject* copy = World::Current().cloner().Instantiate(original, parent);
  // Applied after the cloner returns, so an Awake run during the copy sees the original's local
  // placement.
  copy->transform().SetPosition(position);
  copy->transform().SetRotation(rotation);
  return copy;
}

void Destroy(GameObject* object, float delay) { World::Current().destroyQueue().Destroy(object, delay); }
void Destroy(Component* component) { World::Current().destroyQueue().Destroy(component); }
void DontDestroyOnLoad(GameObject* object) { World::Current().lifecycle().DontDestroyOnLoad(object); }

}  // namespace engine
