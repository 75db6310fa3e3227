#pragma once

#include <vector>

#include "engine/core/game_object.hpp"
#include "engine/core/world.hpp"
#include "engine/math/quaternion.hpp"
#include "engine/math/vector3.hpp"

namespace engine {

// Object functions on the world current on this thread.

// A copy of `original` (its components copied, its children copied), active as the original is.
GameObject* Instantiate(const GameObject& original);
GameObject* Instantiate(const GameObject& original, Transform* parent);
GameObject* Instantiate(const GameObject& original, Vector3 position, Quaternion rotation, Transform* parent = nullptr);
// The component of the copy that corresponds to `original` on the template.
template <class T>
T* Instantiate(const T& original, Vector3 position, Quaternion rotation, Transform* parent = nullptr) {
  GameObject* copy = Instantiate(original.gameObject(), position, rotation, parent);
  return copy ? copy->GetComponent<T>() : nullptr;
}

// Removes at the end of the frame (after `delay` seconds of game time, when given).
void Destroy(GameObject* object, float delay = 0);
void Destroy(Component* component);
// Keeps the object (its root) when another scene is loaded.
void DontDestroyOnLoad(GameObject* object);

template <class T>
T* FindObjectOfType(bool includeInactive = false) {
  for (auto& o : World::Current().objects()) {
    if (o->destroyPending() || (!includeInactive && !o->activeInHierarchy())) continue;
    if (auto* t = o->GetComponent<T>()) return t;
  }
  return nullptr;
}

template <class T>
std::vector<T*> FindObjectsOfType(bool includeInactive = false) {
  std::vector<T*> out;
  for (auto& o : World::Current().objects()) {
    if (o->destroyPending() || (!includeInactive && !o->activeInHierarchy())) continue;
    for (auto* t : o->GetComponents<T>()) out.push_back(t);
  }
  return out;
}

}  // namespace engine
