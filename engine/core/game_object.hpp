#pragma once

#include <any>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/transform.hpp"

namespace engine {

class World;

namespace detail {
// Whether a component made as the type named `made` (typeid(...).name()) is exactly of the type
// named `wanted`: the same name, as the runtime's own type comparison decides (a name that starts
// with '*' belongs to a type of one translation unit and matches only itself).
inline bool SameTypeName(const char* made, const char* wanted) {
  return made == wanted || (wanted[0] != '*' && std::strcmp(made, wanted) == 0);
}
enum Hook : uint8_t { kUpdate = 1, kLateUpdate = 2, kFixedUpdate = 4 };
template <class T>
constexpr uint8_t HooksOf() {
  uint8_t h = 0;
  if constexpr (!std::is_same_v<decltype(&T::Update), void (Component::*)()>) h |= kUpdate;
  if constexpr (!std::is_same_v<decltype(&T::LateUpdate), void (Component::*)()>) h |= kLateUpdate;
  if constexpr (!std::is_same_v<decltype(&T::FixedUpdate), void (Component::*)()>) h |= kFixedUpdate;
  return h;
}
}  // namespace detail

// An object of the scene: a name, a tag, an active flag, a Transform and components. Created with
// GameObject::Create (into the world current on this thread) and owned by the world; removed with
// engine::Destroy, which takes effect at the end of the frame.
class GameObject {
 public:
  static GameObject* Create(std::string name = "GameObject");
  static GameObject* Create(std::string name, Transform* parent);

  GameObject(World& world, std::string name);
  GameObject(const GameObject&) = delete;
  GameObject& operator=(const GameObject&) = delete;
  ~GameObject();

  const std::string& name() const { return name_; }
  void SetName(std::string n) { name_ = std::move(n); }
  const std::string& tag() const { return tag_; }
  void SetTag(std::string t) { tag_ = std::move(t); }
  bool CompareTag(std::string_view t) const { return tag_ == t; }
  int layer() const { return layer_; }
  void SetLayer(int l) { layer_ = l; }

  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const { return activeInHierarchy_; }
  void SetActive(bool on);

  Transform& transform() { return transform_; }
  const Transform& transform() const { return transform_; }
  World& world() const { return *world_; }
  bool destroyed() const { return !life_->alive; }
  bool destroyPending() const { return destroyPending_; }
  std::shared_ptr<const Liveness> liveness() const { return life_; }

  template <class T, class... A>
  T* AddComponent(A&&... args) {
    static_assert(std::is_base_of_v<Component, T>, "AddComponent takes a Component type");
    auto c = std::make_unique<T>(std::forward<A>(args)...);
    T* raw = c.get();
    raw->hooks_ = detail::HooksOf<T>();
    raw->typeName_ = typeid(T).name();
    if constexpr (std::is_copy_constructible_v<T>) {
      raw->clone_ = [](const Component& from) -> std::unique_ptr<Component> {
        return std::make_unique<T>(static_cast<const T&>(from));
      };
    }
    Attach(std::move(c));
    return raw;
  }

  // A component made as T itself is found without the dynamic cast, which costs more than the rest
  // of the walk (the physics asks for the rigid body of a collider many times a step); for a final
  // T nothing else can be one.
  template <class T>
  T* GetComponent() const {
    if constexpr (std::is_base_of_v<Component, T>) {
      const char* wanted = typeid(T).name();
      for (auto& c : components_) {
        if (c->destroyPending_) continue;
        if (c->typeName_ == wanted) return static_cast<T*>(c.get());
        if constexpr (std::is_final_v<T>) {
          if (detail::SameTypeName(c->typeName_, wanted)) return static_cast<T*>(c.get());
        } else if (auto* t = dynamic_cast<T*>(c.get())) {
          return t;
        }
      }
    } else {
      for (auto& c : components_)
        if (!c->destroyPending_)
          if (auto* t = dynamic_cast<T*>(c.get())) return t;
    }
    return nullptr;
  }
  template <class T>
  std::vector<T*> GetComponents() const {
    std::vector<T*> out;
    for (auto& c : components_)
      if (!c->destroyPending_)
        if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    return out;
  }
  // This object and its descendants, depth first; inactive ones only when asked.
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const {
    if (includeInactive || activeInHierarchy_)
      if (auto* t = GetComponent<T>()) return t;
    for (Transform* child : transform_.children_)
      if (auto* t = child->gameObject().GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
    std::vector<T*> out;
    CollectInChildren(out, includeInactive);
    return out;
  }
  // The same into `out` (emptied first), whose storage is kept from one call to the next.
  template <class T>
  void GetComponentsInChildren(bool includeInactive, std::vector<T*>& out) const {
    out.clear();
    CollectInChildren(out, includeInactive);
  }
  template <class T>
  T* GetComponentInParent() const {
    for (const Transform* t = &transform_; t; t = t->parent())
      if (auto* c = t->gameObject().GetComponent<T>()) return c;
    return nullptr;
  }
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

  // Runs the operation `message` on every component of this object that declares it (see
  // MessageTable); does nothing where none does. A wrong argument type is logged, not thrown.
  void SendMessage(std::string_view message);
  template <class A>
  void SendMessage(std::string_view message, A&& arg) {
    using V = std::conditional_t<std::is_convertible_v<A, std::string_view> && !std::is_arithmetic_v<std::decay_t<A>>,
                                 std::string, std::decay_t<A>>;
    std::any any = V(std::forward<A>(arg));
    SendMessageAny(message, &any);
  }
  void SendMessageAny(std::string_view message, const std::any* arg);

  // Lookup among the live objects of the world current on this thread.
  static GameObject* Find(std::string_view name);  // active objects only
  static GameObject* FindWithTag(std::string_view tag);
  static GameObject* FindGameObjectWithTag(std::string_view tag) { return FindWithTag(tag); }
  static std::vector<GameObject*> FindGameObjectsWithTag(std::string_view tag);

 private:
  friend class ObjectLifecycle;
  friend class DestroyQueue;
  friend class ObjectCloner;
  friend class SceneLoader;
  friend class Transform;
  void Attach(std::unique_ptr<Component> c);
  template <class T>
  void CollectInChildren(std::vector<T*>& out, bool includeInactive) const {
    if (includeInactive || activeInHierarchy_)
      for (auto& c : components_)
        if (!c->destroyPending_)
          if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    for (Transform* child : transform_.children_) child->gameObject().CollectInChildren(out, includeInactive);
  }

  World* world_;
  std::string name_;
  std::string tag_ = "Untagged";
  int layer_ = 0;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = true;
  bool destroyPending_ = false;
  bool persistent_ = false;  // survives scene loads (DontDestroyOnLoad on its root)
  std::shared_ptr<Liveness> life_ = std::make_shared<Liveness>();
  Transform transform_{*this};
  std::vector<std::unique_ptr<Component>> components_;
};

template <class T>
T* Component::GetComponent() const {
  return owner_->GetComponent<T>();
}

// Inline: the physics asks it of every collider near a horse in every step.
inline bool Component::isActiveAndEnabled() const { return enabled_ && owner_ && owner_->activeInHierarchy(); }

}  // namespace engine
