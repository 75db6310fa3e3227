#include "engine/core/destroy_queue.hpp"

#include "engine/core/game_object.hpp"
#include "engine/core/world.hpp"

namespace engine {

void DestroyQueue::Mark(GameObject& object) {
  if (object.destroyPending_) return;
  object.destroyPending_ = true;
  for (auto& c : object.components_) c->destroyPending_ = true;
  for (Transform* child : object.transform_.children_) Mark(child->gameObject());
}

void DestroyQueue::Enqueue(GameObject& object) {
  Mark(object);
  objects_.push_back(&object);
}

void DestroyQueue::Destroy(GameObject* object, float delay) {
  if (!object || object->destroyPending_ || object->destroyed()) return;
  if (delay > 0) {
    delayed_.push_back({object, object->liveness(), world_.frameTime().time() + delay});
    return;
  }
  Enqueue(*object);
  // Outside a frame a destroy is done at once, except from a hook: its caller still uses the
  // component (e.g. a copy that removes itself as it wakes), so it waits for the next frame.
  if (!world_.inFrame_ && !world_.lifecycle().inHook()) Flush();
}

void DestroyQueue::Destroy(Component* component) {
  if (!component || component->destroyPending_) return;
  component->destroyPending_ = true;
  components_.push_back(component);
  if (!world_.inFrame_ && !world_.lifecycle().inHook()) Flush();
}

void DestroyQueue::DestroyComponentNow(Component& c) {
  world_.routines().StopAll(c);
  world_.invokes().Cancel(c, {});
  ObjectLifecycle& lifecycle = world_.lifecycle();
  if (c.enabledCalled_) {
    c.enabledCalled_ = false;
    lifecycle.CallSafely(c, &Component::OnDisable, "OnDisable");
  }
  if (c.awoken_) lifecycle.CallSafely(c, &Component::OnDestroy, "OnDestroy");
  world_.NotifyComponentDestroyed(c);
  c.life_->alive = false;
}

void DestroyQueue::DestroyNow(GameObject& object) {
  // Children first, so that a parent's OnDestroy still sees a consistent (empty) tree.
  while (!object.transform_.children_.empty()) {
    GameObject& child = object.transform_.children_.back()->gameObject();
    DestroyNow(child);
  }
  for (auto& c : object.components_)
    if (c->life_->alive) DestroyComponentNow(*c);
  if (Transform* p = object.transform_.parent_) std::erase(p->children_, &object.transform_);
  object.transform_.parent_ = nullptr;
  ++object.transform_.changes_;
  object.life_->alive = false;
  world_.lifecycle().RequestCompact(object);
}

void DestroyQueue::Flush() {
  if (!delayed_.empty()) {
    const double now = world_.frameTime().time();
    for (auto& d : delayed_) {
      if (d.due <= now + 1e-9 && d.object) {
        if (d.life->alive && !d.object->destroyPending_) Enqueue(*d.object);
        d.object = nullptr;
      }
    }
    std::erase_if(delayed_, [](const Delayed& d) { return d.object == nullptr; });
  }
  // OnDestroy handlers may destroy more; keep going until nothing is queued.
  while (!objects_.empty() || !components_.empty()) {
    // A flush from a handler below takes empty spares and works as well, on storage of its own.
    std::vector<Component*> comps = std::move(spareComponents_);
    comps.clear();
    comps.swap(components_);
    for (Component* c : comps)
      if (c->life_->alive) {
        DestroyComponentNow(*c);
        world_.lifecycle().RequestCompact(c->gameObject());
      }
    comps.clear();
    spareComponents_ = std::move(comps);
    std::vector<GameObject*> objs = std::move(spareObjects_);
    objs.clear();
    objs.swap(objects_);
    for (GameObject* o : objs)
      if (!o->destroyed()) DestroyNow(*o);
    objs.clear();
    spareObjects_ = std::move(objs);
  }
  if (!world_.inFrame_) world_.CompactIfNeeded();
}

}  // namespace engine
