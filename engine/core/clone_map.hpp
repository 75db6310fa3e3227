#pragma once

#include <unordered_map>

#include "engine/core/component.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/ref.hpp"

namespace engine {

// What Instantiate copied: each object and component of the original tree and its copy. A copied
// component uses it in OnCloned to point its references at the copies instead of the original.
class CloneMap {
 public:
  void Add(const GameObject& original, GameObject& copy) { objects_[&original] = &copy; }
  void Add(const Component& original, Component& copy) { components_[&original] = &copy; }

  GameObject* Find(const GameObject* original) const {
    auto it = objects_.find(original);
    return it == objects_.end() ? nullptr : it->second;
  }
  Component* Find(const Component* original) const {
    auto it = components_.find(original);
    return it == components_.end() ? nullptr : it->second;
  }

  // Moves a reference into the copied tree; one that points outside the tree stays as it is.
  template <class T>
  void Remap(Ref<T>& ref) const {
    if (T* target = ref.get()) ref = Mapped(target);
  }
  template <class T>
  void Remap(T*& pointer) const {
    if (pointer) pointer = Mapped(pointer);
  }

 private:
  template <class T>
  T* Mapped(T* original) const {
    if constexpr (std::is_base_of_v<GameObject, T>) {
      GameObject* copy = Find(original);
      return copy ? static_cast<T*>(copy) : original;
    } else if constexpr (std::is_base_of_v<Component, T>) {
      Component* copy = Find(static_cast<const Component*>(original));
      return copy ? static_cast<T*>(copy) : original;
    } else {
      // Transforms and other parts of an object follow their object.
      GameObject* copy = Find(&original->gameObject());
      return copy ? &copy->transform() : original;
    }
  }

  std::unordered_map<const GameObject*, GameObject*> objects_;
  std::unordered_map<const Component*, Component*> components_;
};

}  // namespace engine
