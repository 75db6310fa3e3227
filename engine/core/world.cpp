#include "engine/core/world.hpp"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <exception>

#include "engine/core/clone_map.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/scene_manager.hpp"
#include "engine/platform/log.hpp"
#include "engine/platform/main_thread_queue.hpp"
#include "engine/platform/resources.hpp"
#include "engine/platform/settings_store.hpp"

namespace engine {

namespace {
thread_local World* current = nullptr;
constexpr double kMaxDelta = 1.0 / 3.0;  // a long stall never becomes a huge step of game time
constexpr int kMaxFixedStepsPerFrame = 16;
}  // namespace

namespace detail {
double GameTimeNow() { return World::Current().time(); }
double RealTimeNow() { return World::Current().realtimeSinceStartup(); }
uint64_t FrameNow() { return World::Current().frameCount(); }
}  // namespace detail

World::World(WorldOptions options)
    : log_(std::make_unique<Log>()),
      mainQueue_(std::make_unique<MainThreadQueue>()),
      clock_(MakeClock(options.simulatedClock)) {
  log_->SetStderr(options.logToStderr);
  if (!options.logFile.empty() && !log_->OpenFile(options.logFile))
    log_->Warning("cannot open the log file " + options.logFile);
  previous_ = current;
  current = this;
  settings_ = std::make_unique<SettingsStore>(options.settingsFolder);
  resources_ = std::make_unique<Resources>(options.assetsFolder.empty() ? Resources::FindAssetsFolder()
                                                                        : options.assetsFolder);
  lastClock_ = clock_->Now();
  updaters_.reserve(1024);
  lateUpdaters_.reserve(256);
  fixedUpdaters_.reserve(256);
  routines_.reserve(64);
  invokes_.reserve(32);
}

World::~World() {
  {
    Scope scope(*this);
    if (!hasQuit_) Quit();
    // Objects go before the services they may use while being destroyed.
    for (auto& o : objects_) MarkDestroy(*o);
    for (auto& e : routines_) DestroyRoutine(e);
    routines_.clear();
    for (auto& o : objects_)
      if (!o->destroyed()) DestroyNow(*o);
    objects_.clear();
    subsystems_.clear();
    settings_->Save();
  }
  if (current == this) current = previous_;
}

World& World::Current() {
  assert(current && "no engine::World is current on this thread: create one (or a World::Scope) first");
  return *current;
}

World* World::TryCurrent() { return current; }

World::Scope::Scope(World& w) : previous_(current) { current = &w; }
World::Scope::~Scope() { current = previous_; }

void World::SetClock(std::unique_ptr<Clock> clock) {
  clock_ = std::move(clock);
  lastClock_ = clock_->Now();
}

// ---------------------------------------------------------------------------------------------
// The frame. Everything that happens in a frame happens here, in this order.

void World::RunFrame() {
  Scope scope(*this);
  if (hasQuit_) return;
  clock_->BeginFrame(targetFrameRate_);
  double now = clock_->Now();
  double raw = std::max(0.0, now - lastClock_);
  lastClock_ = now;
  double dt = std::min(raw, kMaxDelta);
  ++frameCount_;
  inFrame_ = true;
  unscaledDeltaTime_ = static_cast<float>(dt);
  unscaledTime_ += dt;
  deltaTime_ = static_cast<float>(dt * timeScale_);
  time_ += dt * timeScale_;

  mainQueue_->RunAll(*log_);
  // Subsystems are walked by index: a hook may make another one on first use (World::Service).
  for (size_t i = 0; i < subsystems_.size(); ++i) subsystems_[i]->EarlyUpdate();
  RunStarts();
  RunFixedSteps();

  RunStarts();
  for (size_t i = 0, n = updaters_.size(); i < n; ++i) {
    Component* c = updaters_[i];
    if (c && c->started_ && c->isActiveAndEnabled()) CallSafely(*c, &Component::Update, "Update");
  }
  for (size_t i = 0; i < subsystems_.size(); ++i) subsystems_[i]->Update();

  RunRoutines(false);
  RunInvokes();

  for (size_t i = 0, n = lateUpdaters_.size(); i < n; ++i) {
    Component* c = lateUpdaters_[i];
    if (c && c->started_ && c->isActiveAndEnabled()) CallSafely(*c, &Component::LateUpdate, "LateUpdate");
  }
  for (size_t i = 0; i < subsystems_.size(); ++i) subsystems_[i]->LateUpdate();

  RunRoutines(true);

  FlushDestroys();
  AdvanceAsyncLoads();
  if (pendingLoad_.index >= 0) {
    PendingLoad load = pendingLoad_;
    pendingLoad_ = {};
    PerformSceneLoad(load.index);
    if (load.async) {
      load.async->progress_ = 1;
      load.async->done_ = true;
      if (load.async->completed) load.async->completed();
    }
  }
  inFrame_ = false;
  if (needsCompact_) Compact();

  for (size_t i = 0; i < subsystems_.size(); ++i) subsystems_[i]->Draw();
  if (quitRequested_) Quit();
}

void World::RunFrames(int count) {
  for (int i = 0; i < count && !hasQuit_; ++i) RunFrame();
}

bool World::RunUntil(const std::function<bool()>& done, int maxFrames) {
  for (int i = 0; i < maxFrames && !hasQuit_; ++i) {
    {
      Scope scope(*this);
      if (done()) return true;
    }
    RunFrame();
  }
  Scope scope(*this);
  return done();
}

void World::RunFor(double seconds) {
  double end = time_ + seconds - 1e-9;
  while (time_ < end && !hasQuit_) RunFrame();
}

void World::CallSafely(Component& c, void (Component::*hook)(), const char* what) {
  ++hookDepth_;
  try {
    (c.*hook)();
  } catch (const std::exception& e) {
    log_->Error(std::string(what) + " of " + c.name() + " failed: " + e.what());
  }
  --hookDepth_;
}

void World::RunStarts() {
  if (pendingStart_.empty()) return;
  // Start may add components; those start in a later pass.
  for (size_t i = 0, n = pendingStart_.size(); i < n; ++i) {
    Component* c = pendingStart_[i];
    if (!c || c->started_ || c->destroyPending_ || !c->awoken_ || !c->isActiveAndEnabled()) continue;
    c->started_ = true;
    CallSafely(*c, &Component::Start, "Start");
  }
  std::erase_if(pendingStart_, [](Component* c) { return !c || c->started_ || c->destroyPending_; });
}

void World::RunFixedSteps() {
  fixedAccumulator_ += deltaTime_;
  int steps = 0;
  while (fixedAccumulator_ + 1e-7 >= fixedDeltaTime_ && steps < kMaxFixedStepsPerFrame) {
    fixedAccumulator_ -= fixedDeltaTime_;
    fixedTime_ += fixedDeltaTime_;
    ++steps;
    inFixedStep_ = true;
    for (size_t i = 0, n = fixedUpdaters_.size(); i < n; ++i) {
      Component* c = fixedUpdaters_[i];
      if (c && c->started_ && c->isActiveAndEnabled()) CallSafely(*c, &Component::FixedUpdate, "FixedUpdate");
    }
    for (size_t i = 0; i < subsystems_.size(); ++i) subsystems_[i]->FixedStep(fixedDeltaTime_);
    inFixedStep_ = false;
  }
  if (steps == kMaxFixedStepsPerFrame) fixedAccumulator_ = 0;
}

// ---------------------------------------------------------------------------------------------
// Routines

RoutineId World::StartRoutine(Component& owner, Routine routine) {
  if (!routine) return {};
  if (owner.destroyPending_ || !owner.gameObject().activeInHierarchy()) {
    log_->Warning("a routine cannot start on " + owner.name() + ": its object is inactive or destroyed");
    return {};
  }
  Routine::Handle h = routine.Release();
  routines_.push_back({nextRoutineId_++, &owner, h, h});
  uint64_t id = routines_.back().id;
  // Run to the first wait now. The entry is found again by id: the vector may grow meanwhile.
  RoutineEntry copy = routines_.back();
  bool alive = Step(copy);
  for (auto& e : routines_) {
    if (e.id != id) continue;
    e.leaf = copy.leaf;
    if (!alive || e.stopRequested) {
      if (alive) DestroyRoutine(e);
      e.top = e.leaf = {};
      needsCompact_ = true;
    }
    break;
  }
  return RoutineId{id};
}

bool World::Step(RoutineEntry& e) {
  routineStack_.push_back(e.id);
  for (;;) {
    auto& p = e.leaf.promise();
    p.kind = WaitKind::None;
    e.leaf.resume();
    if (p.error) {
      try {
        std::rethrow_exception(p.error);
      } catch (const std::exception& ex) {
        log_->Error("routine of " + e.owner->name() + " failed: " + ex.what());
      } catch (...) {
        log_->Error("routine of " + e.owner->name() + " failed");
      }
      routineStack_.pop_back();
      DestroyRoutine(e);
      return false;
    }
    if (p.kind == WaitKind::Child) {
      e.leaf = p.child;
      continue;
    }
    if (!p.done) break;
    if (!p.parent) {
      routineStack_.pop_back();
      e.leaf.destroy();
      e.top = e.leaf = {};
      return false;
    }
    Routine::Handle parent = p.parent;
    e.leaf.destroy();
    e.leaf = parent;
    parent.promise().child = {};
  }
  routineStack_.pop_back();
  return true;
}

void World::DestroyRoutine(RoutineEntry& e) {
  // From the innermost awaited routine out to the one that was started.
  Routine::Handle h = e.leaf;
  while (h) {
    Routine::Handle parent = h.promise().parent;
    h.destroy();
    h = parent;
  }
  e.top = e.leaf = {};
}

void World::RunRoutines(bool endOfFrame) {
  if (routines_.empty()) return;
  for (size_t i = 0, n = routines_.size(); i < n; ++i) {
    if (!routines_[i].leaf || routines_[i].stopRequested) continue;
    auto& p = routines_[i].leaf.promise();
    bool ready = false;
    switch (p.kind) {
      case WaitKind::GameTime: ready = !endOfFrame && time_ + 1e-9 >= p.until; break;
      case WaitKind::RealTime: ready = !endOfFrame && realtimeSinceStartup() + 1e-9 >= p.until; break;
      case WaitKind::NextFrame: ready = !endOfFrame && frameCount_ > p.frame; break;
      case WaitKind::EndOfFrame: ready = endOfFrame && frameCount_ >= p.frame; break;
      default: ready = !endOfFrame; break;
    }
    if (!ready) continue;
    RoutineEntry e = routines_[i];
    bool alive = Step(e);
    // Starting routines may have moved the vector; write back by index (entries are only appended).
    RoutineEntry& slot = routines_[i];
    slot.leaf = e.leaf;
    slot.top = e.top;
    if (!alive) {
      slot.top = slot.leaf = {};
      needsCompact_ = true;
    } else if (slot.stopRequested) {
      DestroyRoutine(slot);
      needsCompact_ = true;
    }
  }
  if (needsCompact_ && !inFrame_) Compact();
}

bool World::OnStack(uint64_t id) const {
  return std::find(routineStack_.begin(), routineStack_.end(), id) != routineStack_.end();
}

void World::StopRoutine(RoutineId id) {
  for (auto& e : routines_) {
    if (e.id != id.value || !e.leaf) continue;
    if (OnStack(e.id)) {
      e.stopRequested = true;  // it is running; it ends when it next waits
    } else {
      DestroyRoutine(e);
      needsCompact_ = true;
    }
  }
}

void World::StopRoutines(const Component& owner) {
  for (auto& e : routines_) {
    if (e.owner != &owner || !e.leaf) continue;
    if (OnStack(e.id)) e.stopRequested = true;
    else {
      DestroyRoutine(e);
      needsCompact_ = true;
    }
  }
}

size_t World::RunningRoutines(const Component& owner) const {
  size_t n = 0;
  for (auto& e : routines_) n += e.owner == &owner && e.leaf && !e.stopRequested;
  return n;
}

// ---------------------------------------------------------------------------------------------
// Delayed calls

void World::AddInvoke(Component& owner, std::string_view name, float delay, float repeatRate) {
  const auto* entry = owner.Messages().Find(name);
  if (!entry || entry->takesArgument()) {
    log_->Error("Invoke: " + owner.name() + " has no operation \"" + std::string(name) +
                "\" without argument; add it to its message table");
    return;
  }
  invokes_.push_back({&owner, std::string(name), time_ + delay, repeatRate});
}

void World::CancelInvokes(const Component& owner, std::string_view name) {
  for (auto& i : invokes_)
    if (i.owner == &owner && (name.empty() || i.name == name)) i.cancelled = true;
  needsCompact_ = true;
}

bool World::HasInvoke(const Component& owner, std::string_view name) const {
  for (auto& i : invokes_)
    if (!i.cancelled && i.owner == &owner && (name.empty() || i.name == name)) return true;
  return false;
}

void World::RunInvokes() {
  if (invokes_.empty()) return;
  for (size_t i = 0, n = invokes_.size(); i < n; ++i) {
    if (invokes_[i].cancelled || time_ + 1e-9 < invokes_[i].due) continue;
    Component* owner = invokes_[i].owner;
    const auto* entry = owner->Messages().Find(invokes_[i].name);
    if (invokes_[i].repeatRate > 0) {
      invokes_[i].due += invokes_[i].repeatRate;
    } else {
      invokes_[i].cancelled = true;
      needsCompact_ = true;
    }
    if (!entry) continue;
    try {
      entry->call(*owner, entry->member, nullptr);
    } catch (const std::exception& e) {
      log_->Error("Invoke of " + owner->name() + "." + entry->name + " failed: " + e.what());
    }
  }
}

// ---------------------------------------------------------------------------------------------
// Objects

GameObject* World::CreateObject(std::string name) {
  objects_.push_back(std::make_unique<GameObject>(*this, std::move(name)));
  GameObject* o = objects_.back().get();
  o->sceneHandle_ = sceneHandle_;
  return o;
}

void World::OnComponentAttached(Component& c) {
  if (c.hooks_ & detail::kUpdate) updaters_.push_back(&c);
  if (c.hooks_ & detail::kLateUpdate) lateUpdaters_.push_back(&c);
  if (c.hooks_ & detail::kFixedUpdate) fixedUpdaters_.push_back(&c);
  pendingStart_.push_back(&c);
  if (!c.gameObject().activeInHierarchy()) return;  // wakes when its object first becomes active
  if (buildDepth_ > 0) {
    deferredAwake_.push_back(&c);  // a scene wakes once all its objects exist
    return;
  }
  AwakeAndEnable(c);
}

void World::AwakeAndEnable(Component& c) {
  // A component wakes the first time its object is active in the hierarchy, not before: one whose
  // object was switched off later in the same scene build waits, like one added to an inactive object.
  if (c.destroyPending_ || !c.gameObject().activeInHierarchy()) return;
  if (!c.awoken_) {
    c.awoken_ = true;
    // Awake may destroy its own object; outside a frame that happens at once.
    std::shared_ptr<const Liveness> life = c.life_;
    CallSafely(c, &Component::Awake, "Awake");
    if (!life->alive) return;
  }
  if (c.enabled_ && !c.enabledCalled_ && c.gameObject().activeInHierarchy() && !c.destroyPending_) {
    c.enabledCalled_ = true;
    CallSafely(c, &Component::OnEnable, "OnEnable");
  }
}

void World::OnActiveChanged(GameObject& object) {
  bool parentActive = !object.transform_.parent_ || object.transform_.parent_->gameObject().activeInHierarchy_;
  bool now = parentActive && object.activeSelf_;
  if (now == object.activeInHierarchy_) return;
  if (now) Activate(object);
  else Deactivate(object);
}

void World::Activate(GameObject& object) {
  if (!object.activeSelf_) return;
  object.activeInHierarchy_ = true;
  for (size_t i = 0; i < object.components_.size(); ++i) {
    Component& c = *object.components_[i];
    if (buildDepth_ > 0 && !c.awoken_) deferredAwake_.push_back(&c);
    else AwakeAndEnable(c);
    if (!object.activeInHierarchy_) return;  // a hook turned it off again
  }
  for (size_t i = 0; i < object.transform_.children_.size(); ++i)
    Activate(object.transform_.children_[i]->gameObject());
}

void World::Deactivate(GameObject& object) {
  if (!object.activeInHierarchy_) return;
  object.activeInHierarchy_ = false;
  for (auto& cp : object.components_) {
    Component& c = *cp;
    StopRoutines(c);
    if (c.enabledCalled_) {
      c.enabledCalled_ = false;
      CallSafely(c, &Component::OnDisable, "OnDisable");
    }
  }
  for (size_t i = 0; i < object.transform_.children_.size(); ++i)
    Deactivate(object.transform_.children_[i]->gameObject());
}

void World::OnEnabledChanged(Component& c) {
  if (!c.awoken_ || !c.gameObject().activeInHierarchy() || c.destroyPending_) return;
  if (c.enabled_ && !c.enabledCalled_) {
    c.enabledCalled_ = true;
    CallSafely(c, &Component::OnEnable, "OnEnable");
  } else if (!c.enabled_ && c.enabledCalled_) {
    c.enabledCalled_ = false;
    CallSafely(c, &Component::OnDisable, "OnDisable");
  }
}

void World::MarkDestroy(GameObject& object) {
  if (object.destroyPending_) return;
  object.destroyPending_ = true;
  for (auto& c : object.components_) c->destroyPending_ = true;
  for (Transform* child : object.transform_.children_) MarkDestroy(child->gameObject());
}

void World::Destroy(GameObject* object, float delay) {
  if (!object || object->destroyPending_ || object->destroyed()) return;
  if (delay > 0) {
    delayedDestroys_.push_back({object, object->liveness(), time_ + delay});
    return;
  }
  MarkDestroy(*object);
  destroyQueue_.push_back(object);
  // Outside a frame a destroy is done at once, except from a hook: its caller still uses the
  // component (e.g. a copy that removes itself as it wakes), so it waits for the next frame.
  if (!inFrame_ && hookDepth_ == 0) FlushDestroys();
}

void World::Destroy(Component* component) {
  if (!component || component->destroyPending_) return;
  component->destroyPending_ = true;
  componentDestroyQueue_.push_back(component);
  if (!inFrame_ && hookDepth_ == 0) FlushDestroys();
}

void World::DestroyComponentNow(Component& c) {
  StopRoutines(c);
  CancelInvokes(c, {});
  if (c.enabledCalled_) {
    c.enabledCalled_ = false;
    CallSafely(c, &Component::OnDisable, "OnDisable");
  }
  if (c.awoken_) CallSafely(c, &Component::OnDestroy, "OnDestroy");
  for (size_t i = 0; i < subsystems_.size(); ++i) subsystems_[i]->OnComponentDestroyed(c);
  c.life_->alive = false;
}

void World::DestroyNow(GameObject& object) {
  // Children first, so that a parent's OnDestroy still sees a consistent (empty) tree.
  while (!object.transform_.children_.empty()) {
    GameObject& child = object.transform_.children_.back()->gameObject();
    DestroyNow(child);
  }
  for (auto& c : object.components_)
    if (c->life_->alive) DestroyComponentNow(*c);
  if (Transform* p = object.transform_.parent_) std::erase(p->children_, &object.transform_);
  object.transform_.parent_ = nullptr;
  object.life_->alive = false;
  needsCompact_ = true;
}

void World::FlushDestroys() {
  if (!delayedDestroys_.empty()) {
    for (auto& d : delayedDestroys_) {
      if (d.due <= time_ + 1e-9 && d.object) {
        if (!d.object->destroyed() && !d.object->destroyPending_) {
          MarkDestroy(*d.object);
          destroyQueue_.push_back(d.object);
        }
        d.object = nullptr;
      }
    }
    std::erase_if(delayedDestroys_, [](const DelayedDestroy& d) { return d.object == nullptr; });
  }
  // OnDestroy handlers may destroy more; keep going until nothing is queued.
  while (!destroyQueue_.empty() || !componentDestroyQueue_.empty()) {
    std::vector<Component*> comps;
    comps.swap(componentDestroyQueue_);
    for (Component* c : comps)
      if (c->life_->alive) {
        DestroyComponentNow(*c);
        needsCompact_ = true;
      }
    std::vector<GameObject*> objs;
    objs.swap(destroyQueue_);
    for (GameObject* o : objs)
      if (!o->destroyed()) DestroyNow(*o);
  }
  if (needsCompact_ && !inFrame_) Compact();
}

void World::Compact() {
  needsCompact_ = false;
  auto dead = [](Component* c) { return !c || !c->life_->alive; };
  std::erase_if(updaters_, dead);
  std::erase_if(lateUpdaters_, dead);
  std::erase_if(fixedUpdaters_, dead);
  std::erase_if(pendingStart_, dead);
  std::erase_if(deferredAwake_, dead);
  std::erase_if(invokes_, [](const InvokeEntry& i) { return i.cancelled || !i.owner->life_->alive; });
  std::erase_if(routines_, [](const RoutineEntry& e) { return !e.leaf; });
  // Remove dead components from their objects, then dead objects.
  for (auto& o : objects_) {
    if (!o->life_->alive) continue;
    std::erase_if(o->components_, [](const std::unique_ptr<Component>& c) { return !c->life_->alive; });
  }
  std::erase_if(objects_, [](const std::unique_ptr<GameObject>& o) { return !o->life_->alive; });
}

void World::DontDestroyOnLoad(GameObject* object) {
  if (!object) return;
  object->transform().root().gameObject().persistent_ = true;
}

GameObject* World::Instantiate(const GameObject& original, Transform* parent) {
  CloneMap map;
  std::vector<Component*> copies;
  // The whole tree is copied before anything wakes, so that the copy's components find it all.
  ++buildDepth_;
  GameObject* copy = CloneTree(original, parent, map, copies);
  copy->SetName(original.name() + "(Clone)");
  for (Component* c : copies) {
    try {
      c->OnCloned(map);
    } catch (const std::exception& e) {
      log_->Error("OnCloned of " + c->name() + " failed: " + e.what());
    }
  }
  --buildDepth_;
  if (buildDepth_ == 0) {
    std::vector<Component*> wake;
    wake.swap(deferredAwake_);
    for (Component* c : wake) AwakeAndEnable(*c);
  }
  return copy;
}

GameObject* World::CloneTree(const GameObject& original, Transform* parent, CloneMap& map,
                             std::vector<Component*>& copies) {
  GameObject* copy = CreateObject(original.name());
  map.Add(original, *copy);
  copy->tag_ = original.tag_;
  copy->layer_ = original.layer_;
  copy->activeSelf_ = original.activeSelf_;
  bool parentActive = parent ? parent->gameObject().activeInHierarchy() : true;
  copy->activeInHierarchy_ = copy->activeSelf_ && parentActive;
  if (parent) {
    copy->transform_.parent_ = parent;
    parent->children_.push_back(&copy->transform_);
  }
  copy->transform_.localPosition_ = original.transform_.localPosition_;
  copy->transform_.localRotation_ = original.transform_.localRotation_;
  copy->transform_.localScale_ = original.transform_.localScale_;
  for (Transform* child : original.transform_.children_) CloneTree(child->gameObject(), &copy->transform_, map, copies);
  for (auto& comp : original.components_) {
    if (comp->destroyPending_) continue;
    if (!comp->clone_) {
      log_->Error(std::string("Instantiate: a component of ") + original.name() + " (" + comp->typeName_ +
                  ") cannot be copied; it is left out of the copy");
      continue;
    }
    auto clone = comp->clone_(*comp);
    clone->hooks_ = comp->hooks_;
    clone->clone_ = comp->clone_;
    clone->typeName_ = comp->typeName_;
    Component& added = *clone;
    copy->Attach(std::move(clone));
    map.Add(*comp, added);
    copies.push_back(&added);
  }
  return copy;
}

// ---------------------------------------------------------------------------------------------
// Scenes

void World::SetBuildList(std::vector<SceneEntry> scenes) { buildList_ = std::move(scenes); }

int World::SceneIndexOf(std::string_view name) const {
  for (size_t i = 0; i < buildList_.size(); ++i)
    if (buildList_[i].name == name) return static_cast<int>(i);
  return -1;
}

void World::LoadScene(int index) {
  if (index < 0 || index >= static_cast<int>(buildList_.size())) {
    log_->Error("LoadScene: there is no scene at build index " + std::to_string(index) + " (the build list has " +
                std::to_string(buildList_.size()) + ")");
    return;
  }
  pendingLoad_ = {index, nullptr};
}

void World::LoadScene(std::string_view name) {
  int index = SceneIndexOf(name);
  if (index < 0) {
    log_->Error("LoadScene: no scene named \"" + std::string(name) + "\" in the build list");
    return;
  }
  LoadScene(index);
}

AsyncOperation& World::LoadSceneAsync(int index) {
  asyncOps_.push_back(std::make_unique<AsyncOperation>());
  AsyncOperation& op = *asyncOps_.back();
  op.index_ = index;
  if (index < 0 || index >= static_cast<int>(buildList_.size())) {
    log_->Error("LoadSceneAsync: there is no scene at build index " + std::to_string(index));
    op.done_ = true;
  }
  return op;
}

AsyncOperation& World::LoadSceneAsync(std::string_view name) {
  int index = SceneIndexOf(name);
  if (index < 0) log_->Error("LoadSceneAsync: no scene named \"" + std::string(name) + "\" in the build list");
  return LoadSceneAsync(index);
}

void World::AdvanceAsyncLoads() {
  // A background load takes a few frames: 0 → 0.45 → 0.9, then activation when allowed.
  for (auto& op : asyncOps_) {
    if (op->done_ || pendingLoad_.async == op.get()) continue;
    if (op->stage_ < 2) {
      ++op->stage_;
      op->progress_ = 0.45f * op->stage_;
    } else if (op->allowSceneActivation) {
      pendingLoad_ = {op->index_, op.get()};
    }
  }
  std::erase_if(asyncOps_, [this](const std::unique_ptr<AsyncOperation>& op) {
    return op->done_ && pendingLoad_.async != op.get();
  });
}

void World::LoadSceneNow(int index) {
  Scope scope(*this);
  PerformSceneLoad(index);
}

void World::PerformSceneLoad(int index) {
  if (index < 0 || index >= static_cast<int>(buildList_.size())) return;
  // Everything but the persistent objects goes.
  for (auto& o : objects_) {
    GameObject& root = o->transform().root().gameObject();
    if (!root.persistent_ && !o->destroyPending_) {
      MarkDestroy(*o);
      destroyQueue_.push_back(o.get());
    }
  }
  bool wasInFrame = inFrame_;
  inFrame_ = true;
  FlushDestroys();
  inFrame_ = wasInFrame;
  Compact();
  ++sceneHandle_;
  ++sceneLoads_;
  activeSceneIndex_ = index;
  activeSceneName_ = buildList_[index].name;
  ++buildDepth_;
  try {
    if (buildList_[index].build) buildList_[index].build();
  } catch (const std::exception& e) {
    log_->Error("building scene " + activeSceneName_ + " failed: " + e.what());
  }
  --buildDepth_;
  std::vector<Component*> wake;
  wake.swap(deferredAwake_);
  // Every object of the scene wakes before any is enabled.
  for (Component* c : wake)
    if (!c->awoken_ && !c->destroyPending_ && c->gameObject().activeInHierarchy()) {
      c->awoken_ = true;
      CallSafely(*c, &Component::Awake, "Awake");
    }
  for (Component* c : wake) AwakeAndEnable(*c);
}

// ---------------------------------------------------------------------------------------------
// Application

void World::NotifyPause(bool paused) {
  Scope scope(*this);
  for (size_t i = 0; i < objects_.size(); ++i)
    for (size_t j = 0; j < objects_[i]->components_.size(); ++j) {
      Component& c = *objects_[i]->components_[j];
      if (!c.destroyPending_) {
        try {
          c.OnApplicationPause(paused);
        } catch (const std::exception& e) {
          log_->Error("OnApplicationPause of " + c.name() + " failed: " + e.what());
        }
      }
    }
}

void World::Quit() {
  if (hasQuit_) return;
  hasQuit_ = true;
  for (size_t i = 0; i < objects_.size(); ++i)
    for (size_t j = 0; j < objects_[i]->components_.size(); ++j) {
      Component& c = *objects_[i]->components_[j];
      if (!c.destroyPending_ && c.awoken_) CallSafely(c, &Component::OnApplicationQuit, "OnApplicationQuit");
    }
  settings_->Save();
}

}  // namespace engine
