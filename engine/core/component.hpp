#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "engine/core/message_table.hpp"
#include "engine/core/ref.hpp"
#include "engine/core/routine.hpp"

namespace engine {

class GameObject;
class Transform;
class Collider;
class CloneMap;

// Base of every behaviour attached to a GameObject. The world calls the hooks in a fixed order:
// Awake the first time its object is active in the hierarchy (once; a component whose object is
// inactive waits, however it came to be so), OnEnable/OnDisable each time it becomes active and
// enabled or stops being so, Start before the first Update (once), Update/LateUpdate every frame
// and FixedUpdate every fixed step while active and enabled, OnDestroy when destroyed (only if it
// woke).
class Component {
 public:
  Component() = default;
  // Copies (for Instantiate) take the settings of the original, never its place in a world.
  Component(const Component& o) : enabled_(o.enabled_) {}
  Component& operator=(const Component&) = delete;
  virtual ~Component();

  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void OnDisable() {}
  virtual void Start() {}
  virtual void Update() {}
  virtual void LateUpdate() {}
  virtual void FixedUpdate() {}
  virtual void OnTriggerEnter(Collider& /*other*/) {}
  virtual void OnDestroy() {}
  virtual void OnApplicationPause(bool /*paused*/) {}
  virtual void OnApplicationQuit() {}
  // Runs on a copy made by Instantiate, before it wakes: references to objects of the copied tree
  // still point into the original and can be moved over to their copies with `map.Remap(field)`.
  virtual void OnCloned(const CloneMap& /*map*/) {}

  // Operations reachable by name (SendMessage, Invoke).
  virtual const MessageTable& Messages() const { return MessageTable::Empty(); }

  GameObject& gameObject() const { return *owner_; }
  Transform& transform() const;
  const std::string& name() const;
  const std::string& tag() const;
  bool CompareTag(std::string_view t) const;

  bool enabled() const { return enabled_; }
  void SetEnabled(bool on);
  inline bool isActiveAndEnabled() const;  // defined with GameObject
  bool destroyed() const { return !life_->alive; }

  // Components of the same object.
  template <class T>
  T* GetComponent() const;

  // Starts a routine owned by this component: it runs until its first wait now, and ends early when
  // this component or its object is destroyed or deactivated.
  RoutineId StartCoroutine(Routine routine);
  void StopCoroutine(RoutineId id);
  void StopAllCoroutines();

  // Delayed and repeating calls of an operation of Messages() by name, on game time.
  void Invoke(std::string_view name, float delay);
  void InvokeRepeating(std::string_view name, float delay, float repeatRate);
  void CancelInvoke();
  void CancelInvoke(std::string_view name);
  bool IsInvoking(std::string_view name) const;
  bool IsInvoking() const;

  std::shared_ptr<const Liveness> liveness() const { return life_; }

 private:
  friend class GameObject;
  friend class ObjectLifecycle;
  friend class DestroyQueue;
  friend class ObjectCloner;
  friend class RoutineScheduler;

  GameObject* owner_ = nullptr;
  std::shared_ptr<Liveness> life_ = std::make_shared<Liveness>();
  bool enabled_ = true;
  bool awoken_ = false;
  bool started_ = false;
  bool enabledCalled_ = false;  // OnEnable ran and OnDisable has not
  bool destroyPending_ = false;
  uint8_t hooks_ = 0;  // which per-frame hooks the class overrides (detail::Hook)
  using CloneFn = std::unique_ptr<Component> (*)(const Component&);
  CloneFn clone_ = nullptr;
  const char* typeName_ = "";
};

}  // namespace engine

// The templates of Component are defined beside GameObject, which they need.
#include "engine/core/game_object.hpp"
