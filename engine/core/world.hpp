#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "engine/core/clock.hpp"
#include "engine/core/routine.hpp"
#include "engine/core/subsystem.hpp"

namespace engine {

class Component;
class GameObject;
class Transform;
class Log;
class MainThreadQueue;
class Resources;
class SettingsStore;
class AsyncOperation;
class CloneMap;
struct MessageTableEntryRef;

namespace detail {
inline std::atomic<size_t> nextStaticId{0};
template <class T>
struct StaticId {
  static inline const size_t value = nextStaticId++;
};
}  // namespace detail

struct WorldOptions {
  bool simulatedClock = true;
  std::string settingsFolder;  // empty: settings kept in memory only
  std::string assetsFolder;    // empty: the assets folder beside the executable
  std::string logFile;         // empty: no log file
  bool logToStderr = true;

  // A world for tests: simulated clock, settings in memory, log only to its sinks.
  static WorldOptions Quiet() {
    WorldOptions o;
    o.logToStderr = false;
    return o;
  }
};

// One scene entry of the build list.
struct SceneEntry {
  std::string name;
  std::function<void()> build;  // creates the scene's objects
};

// One client world: objects, scenes, time, settings, log and services. Everything the game treats as
// class-wide belongs to a world, and a world runs on one thread; it is "current" on that thread while
// a World::Scope for it lives (the constructor makes it current until the world is destroyed).
class World {
 public:
  explicit World(WorldOptions options = {});
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  static World& Current();
  static World* TryCurrent();
  // Makes a world current on this thread for the scope's life.
  class Scope {
   public:
    explicit Scope(World& w);
    ~Scope();

   private:
    World* previous_;
  };

  // The frame loop. RunFrame does one whole frame in the fixed order.
  void RunFrame();
  void RunFrames(int count);
  // Runs frames until `done` returns true or `maxFrames` have run; returns whether `done` held.
  bool RunUntil(const std::function<bool()>& done, int maxFrames = 60 * 60);
  // Runs frames until game time has moved on by `seconds` (simulated clock: exactly).
  void RunFor(double seconds);
  bool quitRequested() const { return quitRequested_; }
  bool hasQuit() const { return hasQuit_; }
  void RequestQuit() { quitRequested_ = true; }

  // Services.
  Log& log() { return *log_; }
  SettingsStore& settings() { return *settings_; }
  Resources& resources() { return *resources_; }
  MainThreadQueue& mainThreadQueue() { return *mainQueue_; }
  Clock& clock() { return *clock_; }
  void SetClock(std::unique_ptr<Clock> clock);

  template <class T>
  T* GetSubsystem() const {
    for (auto& s : subsystems_)
      if (auto* t = dynamic_cast<T*>(s.get())) return t;
    return nullptr;
  }
  template <class T, class... A>
  T& AddSubsystem(A&&... args) {
    auto s = std::make_unique<T>(std::forward<A>(args)...);
    T& ref = *s;
    subsystems_.push_back(std::move(s));
    return ref;
  }
  // The subsystem of type T, made on first use.
  template <class T>
  T& Service() {
    if (auto* s = GetSubsystem<T>()) return *s;
    return AddSubsystem<T>();
  }

  // Class-wide state of the game, one T per world, made on first use.
  template <class T>
  T& Static() {
    size_t id = detail::StaticId<T>::value;
    if (id >= statics_.size()) statics_.resize(id + 1);
    auto& slot = statics_[id];
    if (!slot) slot = std::make_shared<T>();
    return *static_cast<T*>(slot.get());
  }

  // Time.
  double time() const { return time_; }
  float deltaTime() const { return inFixedStep_ ? fixedDeltaTime_ : deltaTime_; }
  double unscaledTime() const { return unscaledTime_; }
  float unscaledDeltaTime() const { return unscaledDeltaTime_; }
  double realtimeSinceStartup() const { return clock_->Now(); }
  double fixedTime() const { return fixedTime_; }
  float fixedDeltaTime() const { return fixedDeltaTime_; }
  void SetFixedDeltaTime(float dt) { fixedDeltaTime_ = dt; }
  float timeScale() const { return timeScale_; }
  void SetTimeScale(float s) { timeScale_ = s < 0 ? 0 : s; }
  uint64_t frameCount() const { return frameCount_; }
  int targetFrameRate() const { return targetFrameRate_; }
  void SetTargetFrameRate(int fps) { targetFrameRate_ = fps; }

  // Objects.
  GameObject* CreateObject(std::string name);
  void Destroy(GameObject* object, float delay = 0);
  void Destroy(Component* component);
  void DontDestroyOnLoad(GameObject* object);
  const std::vector<std::unique_ptr<GameObject>>& objects() const { return objects_; }
  GameObject* Instantiate(const GameObject& original, Transform* parent = nullptr);

  // Scenes.
  void SetBuildList(std::vector<SceneEntry> scenes);
  const std::vector<SceneEntry>& buildList() const { return buildList_; }
  // Requests a load; it happens at the end of the current frame (or of the next, outside a frame).
  void LoadScene(int index);
  void LoadScene(std::string_view name);
  AsyncOperation& LoadSceneAsync(int index);
  AsyncOperation& LoadSceneAsync(std::string_view name);
  // Loads now; only for starting up, outside the frame loop.
  void LoadSceneNow(int index);
  const std::string& activeSceneName() const { return activeSceneName_; }
  int activeSceneIndex() const { return activeSceneIndex_; }
  int SceneIndexOf(std::string_view name) const;
  uint64_t sceneLoads() const { return sceneLoads_; }

  // Routines and delayed calls (Component forwards here).
  RoutineId StartRoutine(Component& owner, Routine routine);
  void StopRoutine(RoutineId id);
  void StopRoutines(const Component& owner);
  size_t RunningRoutines(const Component& owner) const;
  void AddInvoke(Component& owner, std::string_view name, float delay, float repeatRate);
  void CancelInvokes(const Component& owner, std::string_view name);
  bool HasInvoke(const Component& owner, std::string_view name) const;

  // Application notifications.
  void NotifyPause(bool paused);

  // Lifecycle bookkeeping (GameObject and Component call these).
  void OnComponentAttached(Component& c);
  void OnActiveChanged(GameObject& object);
  void OnEnabledChanged(Component& c);

 private:
  struct RoutineEntry {
    uint64_t id;
    Component* owner;
    Routine::Handle top;
    Routine::Handle leaf;
    bool stopRequested = false;
  };
  struct InvokeEntry {
    Component* owner;
    std::string name;
    double due;
    float repeatRate;  // < 0: once
    bool cancelled = false;
  };
  struct PendingLoad {
    int index = -1;
    AsyncOperation* async = nullptr;
  };
  struct DelayedDestroy {
    GameObject* object;
    std::shared_ptr<const void> life;
    double due;
  };
  using StaticSlot = std::shared_ptr<void>;

  void RunStarts();
  void RunFixedSteps();
  void RunRoutines(bool endOfFrame);
  void RunInvokes();
  // Resumes a routine until it waits again or ends; false when it ended.
  bool Step(RoutineEntry& e);
  void DestroyRoutine(RoutineEntry& e);
  bool OnStack(uint64_t id) const;
  void FlushDestroys();
  void DestroyNow(GameObject& object);
  void DestroyComponentNow(Component& c);
  void MarkDestroy(GameObject& object);
  void PerformSceneLoad(int index);
  void AdvanceAsyncLoads();
  void Quit();
  GameObject* CloneTree(const GameObject& original, Transform* parent, CloneMap& map,
                        std::vector<Component*>& copies);
  void Activate(GameObject& object);
  void Deactivate(GameObject& object);
  void AwakeAndEnable(Component& c);
  void Compact();
  void CallSafely(Component& c, void (Component::*hook)(), const char* what);

  std::unique_ptr<Log> log_;
  std::unique_ptr<SettingsStore> settings_;
  std::unique_ptr<Resources> resources_;
  std::unique_ptr<MainThreadQueue> mainQueue_;
  std::unique_ptr<Clock> clock_;
  World* previous_ = nullptr;

  std::vector<std::unique_ptr<GameObject>> objects_;
  std::vector<Component*> updaters_, lateUpdaters_, fixedUpdaters_, pendingStart_;
  std::vector<Component*> deferredAwake_;
  std::vector<GameObject*> destroyQueue_;
  std::vector<Component*> componentDestroyQueue_;
  std::vector<DelayedDestroy> delayedDestroys_;
  bool needsCompact_ = false;
  int buildDepth_ = 0;

  std::vector<RoutineEntry> routines_;
  std::vector<InvokeEntry> invokes_;
  uint64_t nextRoutineId_ = 1;
  std::vector<uint64_t> routineStack_;  // routines running right now, outermost first

  std::vector<std::unique_ptr<Subsystem>> subsystems_;
  std::vector<StaticSlot> statics_;

  std::vector<SceneEntry> buildList_;
  std::string activeSceneName_;
  int activeSceneIndex_ = -1;
  int sceneHandle_ = 1;
  uint64_t sceneLoads_ = 0;
  PendingLoad pendingLoad_;
  std::vector<std::unique_ptr<AsyncOperation>> asyncOps_;

  double time_ = 0, unscaledTime_ = 0, fixedTime_ = 0, fixedAccumulator_ = 0;
  double lastClock_ = 0;
  float deltaTime_ = 0, unscaledDeltaTime_ = 0, fixedDeltaTime_ = 0.02f, timeScale_ = 1;
  bool inFixedStep_ = false;
  bool inFrame_ = false;
  int hookDepth_ = 0;  // component hooks running right now (CallSafely)
  uint64_t frameCount_ = 0;
  int targetFrameRate_ = 60;
  bool quitRequested_ = false;
  bool hasQuit_ = false;
};

}  // namespace engine
