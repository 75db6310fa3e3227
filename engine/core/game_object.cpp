/*
 * Creates objects in the world current on the thread, passes activity changes and new components
 * to the owning world's lifecycle, delivers named messages, and finds objects by name, path or
 * tag. SetActive stores only the object's own flag; the lifecycle works out activeInHierarchy_
 * from it and the parent's state. The lookups read that derived flag, so an object under an
 * inactive parent is not found.
 */
#include "engine/core/game_object.hpp"

#include <optional>
#include <typeinfo>

#include "engine/core/world.hpp"
#include "engine/platform/log.hpp"

namespace engine {

GameObject* GameObject::Create(std::string name) { return World::Current().lifecycle().Create(std::move(name)); }

GameObject* GameObject::Create(std::string name, Transform* parent) {
  GameObject* o = Create(std::move(name));
  if (parent) o->transform().SetParent(parent, false);
  return o;
}

GameObject::GameObject(World& world, std::string name) : world_(&world), name_(std::move(name)) {}

GameObject::~GameObject() = default;

void GameObject::SetActive(bool on) {
  if (activeSelf_ == on) return;
  // Stored before the lifecycle is told, because OnActiveChanged reads it; setting the same value
  // again runs no hooks.
  activeSelf_ = on;
  world_->lifecycle().OnActiveChanged(*this);
}

void GameObject::Attach(std::unique_ptr<Component> c) {
  // The owner must be set before OnComponentAttached, which asks it whether the object is active
  // and may run Awake at once.
  c->owner_ = this;
  Component& ref = *c;
  components_.push_back(std::move(c));
  world_->lifecycle().OnComponentAttached(ref);
}

void GameObject::SendMessageAny(std::string_view message, const std::any* arg) {
  // The list may grow while a handler runs; only the components present now receive the message.
  for (size_t i = 0, n = components_.size(); i < n; ++i) {
    // Indexed afresh each round because growth may move the vector's storage; the component itself
    // stays put on the heap.
    Component& c = *components_[i];
    if (c.destroyPending_) continue;
    const MessageTable::Entry* e = c.Messages().Find(message);
    if (!e) continue;
    std::any converted;
    // Stays null for an operation without a parameter, so a given argument is ignored there.
    const std::any* use = nullptr;
    if (e->takesArgument()) {
      if (!arg) {
        world_->log().Error("SendMessage \"" + std::string(message) + "\" to " + name_ +
                            ": the operation needs an argument and none was given");
        continue;
      }
      if (std::type_index(arg->type()) == e->argType) {
        use = arg;
      } else {
        // Numbers convert between int, int64_t, float and double as a caller would expect.
        auto num = [&]() -> std::optional<double> {
          if (auto* v = std::any_cast<int>(arg)) return *v;
          if (auto* v = std::any_cast<int64_t>(arg)) return static_cast<double>(*v);
          if (auto* v = std::any_cast<float>(arg)) return *v;
          if (auto* v = std::any_cast<double>(arg)) return *v;
          return std::nullopt;
        }();
        // A float 2.9 sent to an int operation arrives as 2; a string sent there gives no number,
        // so `converted` stays empty and the error below is logged.
        if (num && e->argType == typeid(int)) converted = static_cast<int>(*num);
        else if (num && e->argType == typeid(float)) converted = static_cast<float>(*num);
        else if (num && e->argType == typeid(double)) converted = *num;
        else if (num && e->argType == typeid(int64_t)) converted = static_cast<int64_t>(*num);
        if (!converted.has_value()) {
          world_->log().Error("SendMessage \"" + std::string(message) + "\" to " + name_ + ": argument of type " +
                              arg->type().name() + " does not fit the operation, which takes " + e->argType.name());
          continue;
        }
        use = &converted;
      }
    }
    try {
      e->call(c, e->member, use);
    } catch (const std::exception& ex) {
      world_->log().Error("SendMessage \"" + std::string(message) + "\" to " + name_ + " failed: " + ex.what());
    }
  }
}

void GameObject::SendMessage(std::string_view message) { SendMessageAny(message, nullptr); }

GameObject* GameObject::Find(std::string_view name) {
  // A path ("Canvas/Panel") finds a descendant of a top-level object.
  auto slash = name.find('/');
  // Only the first slash splits: for "Canvas/Panel/Title", "Canvas" must be a root's name and
  // "Panel/Title" goes to Transform::Find. If that root gives no active match, later roots of the
  // same name are tried.
  for (auto& o : World::Current().objects()) {
    if (o->destroyPending_ || !o->activeInHierarchy_) continue;
    if (slash == std::string_view::npos) {
      if (o->name_ == name) return o.get();
    } else if (!o->transform_.parent_ && o->name_ == name.substr(0, slash)) {
      if (Transform* t = o->transform_.Find(name.substr(slash + 1)))
        if (t->gameObject().activeInHierarchy_) return &t->gameObject();
    }
  }
  return nullptr;
}

GameObject* GameObject::FindWithTag(std::string_view tag) {
  for (auto& o : World::Current().objects())
    if (!o->destroyPending_ && o->activeInHierarchy_ && o->tag_ == tag) return o.get();
  return nullptr;
}

std::vector<GameObject*> GameObject::FindGameObjectsWithTag(std::string_view tag) {
  std::vector<GameObject*> out;
  for (auto& o : World::Current().objects())
    if (!o->destroyPending_ && o->activeInHierarchy_ && o->tag_ == tag) out.push_back(o.get());
  return out;
}

}  // namespace engine
