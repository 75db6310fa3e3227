#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class Component;
class GameObject;
class World;

// The objects of one world and the hooks of their components: waking, enabling and disabling as
// objects become active or inactive, Start before the first update, and the per-frame hooks.
//
// The wake rule: a component wakes (Awake, once) the first time its object is active in the
// hierarchy, and is enabled (OnEnable) each time it becomes active and enabled. Inside a scene
// build or a copy (a batch) the components wake once the whole batch exists, each only if its
// object is active by then; the others wake when their object is first switched on.
class ObjectLifecycle {
 public:
  explicit ObjectLifecycle(World& world);
  ~ObjectLifecycle();
  ObjectLifecycle(const ObjectLifecycle&) = delete;
  ObjectLifecycle& operator=(const ObjectLifecycle&) = delete;

  GameObject* Create(std::string name);
  const std::vector<std::unique_ptr<GameObject>>& objects() const { return objects_; }
  // Objects made since the world was, and the times an object came on or went off in the hierarchy.
  uint64_t created() const { return created_; }
  uint64_t switches() const { return switches_; }
  // Keeps the object's root when another scene is loaded.
  void DontDestroyOnLoad(GameObject* object);

  // Bookkeeping; GameObject and Component call these.
  void OnComponentAttached(Component& c);
  void OnActiveChanged(GameObject& object);
  void OnEnabledChanged(Component& c);

  // A scene build or a copy: components made meanwhile wake when the outermost batch ends (a scene
  // build wakes every component before it enables any).
  void BeginBatch() { ++batchDepth_; }
  void EndSceneBatch();
  void EndCopyBatch();

  // The component hooks of the frame, each on the components that are active, enabled and started.
  void RunStarts();
  void RunUpdates();
  void RunLateUpdates();
  void RunFixedUpdates();
  void NotifyPause(bool paused);
  void NotifyQuit();

  // Runs a hook, logging what it throws: one failing component does not stop the frame.
  void CallSafely(Component& c, void (Component::*hook)(), const char* what);
  bool inHook() const { return hookDepth_ > 0; }

  // Drops destroyed components and objects: those of the objects named since the last compaction,
  // or every one when no object was named or too many were.
  void Compact();
  // Frees every object (the world is going away; they have been destroyed).
  void Clear();
  void RequestCompact() { needsCompact_ = everything_ = true; }
  // `object` lost a component or was destroyed itself.
  void RequestCompact(GameObject& object);
  bool needsCompact() const { return needsCompact_; }

 private:
  void AwakeAndEnable(Component& c);
  void Activate(GameObject& object);
  void Deactivate(GameObject& object);
  void WakeBatch(bool awakeAllFirst);

  World& world_;
  std::vector<std::unique_ptr<GameObject>> objects_;
  std::vector<Component*> updaters_, lateUpdaters_, fixedUpdaters_, pendingStart_;
  std::vector<Component*> deferredAwake_;
  int batchDepth_ = 0;
  uint64_t created_ = 0, switches_ = 0;
  int hookDepth_ = 0;  // component hooks running right now (CallSafely)
  bool needsCompact_ = false;
  bool everything_ = false;         // compact every object, not only the ones named
  std::vector<GameObject*> named_;  // the objects to look at (a few: a knocked hurdle going)
  // Bumped by whatever can let a waiting component start; RunStarts skips a pass that would find
  // the same as the last one.
  uint64_t startEpoch_ = 0;
  uint64_t startsSeen_ = ~uint64_t{0};
};

}  // namespace engine
