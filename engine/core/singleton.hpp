#pragma once

#include <mutex>
#include <string>
#include <typeinfo>

#include "engine/core/object_api.hpp"
#include "engine/platform/log.hpp"

namespace engine {

std::string ReadableTypeName(const std::type_info& type);

// A component of which the game wants exactly one, found or made on first use. `Instance` returns the
// first live T in the loaded scenes, or makes an object "(singleton) <type name>" with a T that is
// kept across scene loads. Once a singleton has been destroyed (the application is quitting, or its
// object was removed) `Instance` answers nothing, so late callers do not bring it back to life.
template <class T>
class Singleton : public Component {
 public:
  static T* Instance() {
    World& world = World::Current();
    State& s = world.Static<State>();
    if (s.applicationIsQuitting || world.hasQuit()) return nullptr;
    std::lock_guard lock(s.lock);
    if (T* known = s.instance.get()) return known;
    auto found = FindObjectsOfType<T>();
    if (!found.empty()) {
      s.instance = found.front();
      if (found.size() > 1)
        LogError("there are " + std::to_string(found.size()) + " components of type " + ReadableTypeName(typeid(T)) +
                 " where one is expected; using the first");
      return s.instance.get();
    }
    GameObject* o = GameObject::Create("(singleton) " + ReadableTypeName(typeid(T)));
    T* made = o->AddComponent<T>();
    DontDestroyOnLoad(o);
    s.instance = made;
    return made;
  }

  void OnDestroy() override { World::Current().Static<State>().applicationIsQuitting = true; }

 private:
  struct State {
    Ref<T> instance;
    std::mutex lock;
    bool applicationIsQuitting = false;
  };
};

}  // namespace engine
