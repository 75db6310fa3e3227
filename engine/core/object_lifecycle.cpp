#include "engine/core/object_lifecycle.hpp"

#include <algorithm>
#include <exception>
#include <functional>

#include "engine/core/game_object.hpp"
#include "engine/core/routine_scheduler.hpp"
#include "engine/core/world.hpp"
#include "engine/platform/log.hpp"

namespace engine {

namespace {
constexpr size_t kNamedForCompact = 64;
}  // namespace

ObjectLifecycle::ObjectLifecycle(World& world) : world_(world) {
  named_.reserve(kNamedForCompact);
  updaters_.reserve(1024);
  lateUpdaters_.reserve(256);
  fixedUpdaters_.reserve(256);
}

ObjectLifecycle::~ObjectLifecycle() = default;

void ObjectLifecycle::Clear() {
  named_.clear();
  objects_.clear();
}

GameObject* ObjectLifecycle::Create(std::string name) {
  objects_.push_back(std::make_unique<GameObject>(world_, std::move(name)));
  ++created_;
  return objects_.back().get();
}

void ObjectLifecycle::DontDestroyOnLoad(GameObject* object) {
  if (!object) return;
  object->transform().root().gameObject().persistent_ = true;
}

void ObjectLifecycle::CallSafely(Component& c, void (Component::*hook)(), const char* what) {
  ++hookDepth_;
  try {
    (c.*hook)();
  } catch (const std::exception& e) {
    world_.log().Error(std::string(what) + " of " + c.name() + " failed: " + e.what());
  }
  --hookDepth_;
}

// ---------------------------------------------------------------------------------------------
// Waking, enabling and disabling

void ObjectLifecycle::OnComponentAttached(Component& c) {
  ++startEpoch_;
  if (c.hooks_ & detail::kUpdate) updaters_.push_back(&c);
  if (c.hooks_ & detail::kLateUpdate) lateUpdaters_.push_back(&c);
  if (c.hooks_ & detail::kFixedUpdate) fixedUpdaters_.push_back(&c);
  pendingStart_.push_back(&c);
  if (!c.gameObject().activeInHierarchy()) return;  // wakes when its object first becomes active
  if (batchDepth_ > 0) {
    deferredAwake_.push_back(&c);  // a scene wakes once all its objects exist
    return;
  }
  AwakeAndEnable(c);
}

void ObjectLifecycle::AwakeAndEnable(Component& c) {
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

void ObjectLifecycle::OnActiveChanged(GameObject& object) {
  ++startEpoch_;
  bool parentActive = !object.transform_.parent_ || object.transform_.parent_->gameObject().activeInHierarchy_;
  bool now = parentActive && object.activeSelf_;
  if (now == object.activeInHierarchy_) return;
  ++switches_;
  if (now) Activate(object);
  else Deactivate(object);
}

void ObjectLifecycle::Activate(GameObject& object) {
  if (!object.activeSelf_) return;
  object.activeInHierarchy_ = true;
  for (size_t i = 0; i < object.components_.size(); ++i) {
    Component& c = *object.components_[i];
    if (batchDepth_ > 0 && !c.awoken_) deferredAwake_.push_back(&c);
    else AwakeAndEnable(c);
    if (!object.activeInHierarchy_) return;  // a hook turned it off again
  }
  for (size_t i = 0; i < object.transform_.children_.size(); ++i)
    Activate(object.transform_.children_[i]->gameObject());
}

void ObjectLifecycle::Deactivate(GameObject& object) {
  if (!object.activeInHierarchy_) return;
  object.activeInHierarchy_ = false;
  for (auto& cp : object.components_) {
    Component& c = *cp;
    world_.routines().StopAll(c);
    if (c.enabledCalled_) {
      c.enabledCalled_ = false;
      CallSafely(c, &Component::OnDisable, "OnDisable");
    }
  }
  for (size_t i = 0; i < object.transform_.children_.size(); ++i)
    Deactivate(object.transform_.children_[i]->gameObject());
}

void ObjectLifecycle::OnEnabledChanged(Component& c) {
  ++startEpoch_;
  if (!c.awoken_ || !c.gameObject().activeInHierarchy() || c.destroyPending_) return;
  if (c.enabled_ && !c.enabledCalled_) {
    c.enabledCalled_ = true;
    CallSafely(c, &Component::OnEnable, "OnEnable");
  } else if (!c.enabled_ && c.enabledCalled_) {
    c.enabledCalled_ = false;
    CallSafely(c, &Component::OnDisable, "OnDisable");
  }
}

void ObjectLifecycle::EndSceneBatch() {
  --batchDepth_;
  WakeBatch(true);
}

void ObjectLifecycle::EndCopyBatch() {
  --batchDepth_;
  if (batchDepth_ == 0) WakeBatch(false);
}

void ObjectLifecycle::WakeBatch(bool awakeAllFirst) {
  ++startEpoch_;
  std::vector<Component*> wake;
  wake.swap(deferredAwake_);
  // Every object of a scene wakes before any is enabled.
  if (awakeAllFirst)
    for (Component* c : wake)
      if (!c->awoken_ && !c->destroyPending_ && c->gameObject().activeInHierarchy()) {
        c->awoken_ = true;
        CallSafely(*c, &Component::Awake, "Awake");
      }
  for (Component* c : wake) AwakeAndEnable(*c);
}

// ---------------------------------------------------------------------------------------------
// The component hooks of the frame

void ObjectLifecycle::RunStarts() {
  // The components left waiting are on inactive objects or disabled: until something is added,
  // woken, enabled or switched on, none of them can start, and the list is not walked again.
  if (pendingStart_.empty() || startsSeen_ == startEpoch_) return;
  startsSeen_ = startEpoch_;
  // Start may add components; those start in a later pass.
  for (size_t i = 0, n = pendingStart_.size(); i < n; ++i) {
    Component* c = pendingStart_[i];
    if (!c || c->started_ || c->destroyPending_ || !c->awoken_ || !c->isActiveAndEnabled()) continue;
    c->started_ = true;
    CallSafely(*c, &Component::Start, "Start");
  }
  std::erase_if(pendingStart_, [](Component* c) { return !c || c->started_ || c->destroyPending_; });
}

void ObjectLifecycle::RunUpdates() {
  for (size_t i = 0, n = updaters_.size(); i < n; ++i) {
    Component* c = updaters_[i];
    if (c && c->started_ && c->isActiveAndEnabled()) CallSafely(*c, &Component::Update, "Update");
  }
}

void ObjectLifecycle::RunLateUpdates() {
  for (size_t i = 0, n = lateUpdaters_.size(); i < n; ++i) {
    Component* c = lateUpdaters_[i];
    if (c && c->started_ && c->isActiveAndEnabled()) CallSafely(*c, &Component::LateUpdate, "LateUpdate");
  }
}

void ObjectLifecycle::RunFixedUpdates() {
  for (size_t i = 0, n = fixedUpdaters_.size(); i < n; ++i) {
    Component* c = fixedUpdaters_[i];
    if (c && c->started_ && c->isActiveAndEnabled()) CallSafely(*c, &Component::FixedUpdate, "FixedUpdate");
  }
}

void ObjectLifecycle::NotifyPause(bool paused) {
  for (size_t i = 0; i < objects_.size(); ++i)
    for (size_t j = 0; j < objects_[i]->components_.size(); ++j) {
      Component& c = *objects_[i]->components_[j];
      if (!c.destroyPending_) {
        try {
          c.OnApplicationPause(paused);
        } catch (const std::exception& e) {
          world_.log().Error("OnApplicationPause of " + c.name() + " failed: " + e.what());
        }
      }
    }
}

void ObjectLifecycle::NotifyQuit() {
  for (size_t i = 0; i < objects_.size(); ++i)
    for (size_t j = 0; j < objects_[i]->components_.size(); ++j) {
      Component& c = *objects_[i]->components_[j];
      if (!c.destroyPending_ && c.awoken_) CallSafely(c, &Component::OnApplicationQuit, "OnApplicationQuit");
    }
}

void ObjectLifecycle::RequestCompact(GameObject& object) {
  needsCompact_ = true;
  if (everything_) return;
  if (named_.size() < kNamedForCompact) named_.push_back(&object);
  else everything_ = true;
}

void ObjectLifecycle::Compact() {
  const bool everything = everything_ || !needsCompact_;
  needsCompact_ = everything_ = false;
  auto dead = [](Component* c) { return !c || !c->life_->alive; };
  std::erase_if(updaters_, dead);
  std::erase_if(lateUpdaters_, dead);
  std::erase_if(fixedUpdaters_, dead);
  std::erase_if(pendingStart_, dead);
  std::erase_if(deferredAwake_, dead);
  auto deadComponent = [](const std::unique_ptr<Component>& c) { return !c->life_->alive; };
  if (everything) {
    named_.clear();
    // Remove dead components from their objects, then dead objects.
    for (auto& o : objects_) {
      if (!o->life_->alive) continue;
      std::erase_if(o->components_, deadComponent);
    }
    std::erase_if(objects_, [](const std::unique_ptr<GameObject>& o) { return !o->life_->alive; });
    return;
  }
  // Only the objects named can have lost something; the dead among them are all that go, found by
  // their address without a visit to every object of the world.
  auto gone = named_.begin();
  for (GameObject* o : named_) {
    if (o->life_->alive) std::erase_if(o->components_, deadComponent);
    else *gone++ = o;
  }
  named_.erase(gone, named_.end());
  if (!named_.empty()) {
    const std::less<> before;
    std::sort(named_.begin(), named_.end(), before);
    // Most objects lie outside the span of the few addresses that went: two comparisons put them
    // aside without the search.
    const GameObject* first = named_.front();
    const GameObject* last = named_.back();
    std::erase_if(objects_, [&](const std::unique_ptr<GameObject>& o) {
      const GameObject* p = o.get();
      return !before(p, first) && !before(last, p) && std::binary_search(named_.begin(), named_.end(), p, before);
    });
  }
  named_.clear();
}

}  // namespace engine
