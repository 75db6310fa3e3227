#pragma once

#include <vector>

namespace engine {

class CloneMap;
class Component;
class GameObject;
class Transform;
class World;

// Copies of objects (Instantiate): the whole tree is copied, then each copied component may move
// its references into the copy (OnCloned), then the copy wakes.
class ObjectCloner {
 public:
  explicit ObjectCloner(World& world) : world_(world) {}

  // A copy of `original` with its components and children, active as the original is.
  GameObject* Instantiate(const GameObject& original, Transform* parent = nullptr);

 private:
  GameObject* CloneTree(const GameObject& original, Transform* parent, CloneMap& map, std::vector<Component*>& copies);

  World& world_;
};

}  // namespace engine
