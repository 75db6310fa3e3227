#pragma once

#include <memory>
#include <vector>

#include "engine/core/ref.hpp"

namespace engine {

class Component;
class GameObject;
class World;

// Destroying objects and components: a destroy asked for in a frame takes effect at the end of the
// frame (OnDisable, then OnDestroy, children before their parent); one asked for outside a frame
// at once; one with a delay once that much game time has passed.
class DestroyQueue {
 public:
  explicit DestroyQueue(World& world) : world_(world) {
    objects_.reserve(16);
    components_.reserve(16);
    spareObjects_.reserve(16);
    spareComponents_.reserve(16);
    delayed_.reserve(64);
  }
  DestroyQueue(const DestroyQueue&) = delete;
  DestroyQueue& operator=(const DestroyQueue&) = delete;

  void Destroy(GameObject* object, float delay = 0);
  void Destroy(Component* component);
  // Queues an object with its children (a scene load clears the scene this way).
  void Enqueue(GameObject& object);
  // Destroys what is queued and what has come due, and what their OnDestroy handlers queue.
  void Flush();
  // Marks an object and its children as going; they no longer take part in the frame.
  void Mark(GameObject& object);
  // Destroys an object and its children now.
  void DestroyNow(GameObject& object);

 private:
  struct Delayed {
    GameObject* object;
    std::shared_ptr<const Liveness> life;  // the object may be gone, and freed, by the time it is due
    double due;
  };
  void DestroyComponentNow(Component& c);

  World& world_;
  std::vector<GameObject*> objects_;
  std::vector<Component*> components_;
  std::vector<Delayed> delayed_;
  // The storage the queues had at the last flush, handed back to them at the next: a steady trickle
  // of destroys allocates nothing.
  std::vector<GameObject*> spareObjects_;
  std::vector<Component*> spareComponents_;
};

}  // namespace engine
