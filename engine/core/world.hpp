#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/clock.hpp"
#include "engine/core/destroy_queue.hpp"
#include "engine/core/frame_time.hpp"
#include "engine/core/invoke_scheduler.hpp"
#include "engine/core/object_cloner.hpp"
#include "engine/core/object_lifecycle.hpp"
#include "engine/core/routine_scheduler.hpp"
#include "engine/core/scene_loader.hpp"
#include "engine/core/system.hpp"

namespace engine {

class Component;
class GameObject;
class Log;
class MainThreadQueue;
class Resources;
class SettingsStore;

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

// One client world: objects, scenes, time, settings, log and systems. Everything the game treats
// as class-wide belongs to a world, and a world runs on one thread; it is "current" on that thread
// while a World::Scope for it lives (the constructor makes it current until the world is destroyed).
//
// The world owns its parts and runs the frame in one fixed order (RunFrame); the parts do the work:
// ObjectLifecycle (objects, waking and the component hooks), DestroyQueue, ObjectCloner,
// SceneLoader, RoutineScheduler, InvokeScheduler and FrameTime.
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

  Log& log() { return *log_; }
  SettingsStore& settings() { return *settings_; }
  Resources& resources() { return *resources_; }
  MainThreadQueue& mainThreadQueue() { return *mainQueue_; }
  // Real time since the world was made comes from the clock (clock().Now()).
  Clock& clock() { return *clock_; }
  void SetClock(std::unique_ptr<Clock> clock);

  template <class T>
  T* FindSystem() const {
    for (auto& s : systems_)
      if (auto* t = dynamic_cast<T*>(s.get())) return t;
    return nullptr;
  }
  template <class T, class... A>
  T& AddSystem(A&&... args) {
    auto s = std::make_unique<T>(std::forward<A>(args)...);
    T& ref = *s;
    systems_.push_back(std::move(s));
    return ref;
  }
  // The system of type T, made on first use.
  template <class T>
  T& GetSystem() {
    if (auto* s = FindSystem<T>()) return *s;
    return AddSystem<T>();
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

  // The parts.
  FrameTime& frameTime() { return time_; }
  ObjectLifecycle& lifecycle() { return lifecycle_; }
  const std::vector<std::unique_ptr<GameObject>>& objects() const { return lifecycle_.objects(); }
  DestroyQueue& destroyQueue() { return destroys_; }
  ObjectCloner& cloner() { return cloner_; }
  SceneLoader& scenes() { return scenes_; }
  RoutineScheduler& routines() { return routines_; }
  InvokeScheduler& invokes() { return invokes_; }

 private:
  friend class DestroyQueue;
  friend class SceneLoader;

  RoutineScheduler::Now RoutineNow() const;
  void NotifyComponentDestroyed(Component& c);
  // Drops what has been destroyed or has ended from every part.
  void Compact();
  void CompactIfNeeded();
  void Quit();

  std::unique_ptr<Log> log_;
  std::unique_ptr<SettingsStore> settings_;
  std::unique_ptr<Resources> resources_;
  std::unique_ptr<MainThreadQueue> mainQueue_;
  std::unique_ptr<Clock> clock_;
  World* previous_ = nullptr;
  double lastClock_ = 0;

  FrameTime time_;
  RoutineScheduler routines_;
  InvokeScheduler invokes_;
  ObjectLifecycle lifecycle_;
  DestroyQueue destroys_;
  ObjectCloner cloner_;
  SceneLoader scenes_;

  std::vector<std::unique_ptr<System>> systems_;
  std::vector<std::shared_ptr<void>> statics_;

  bool inFrame_ = false;
  bool quitRequested_ = false;
  bool hasQuit_ = false;
};

}  // namespace engine
