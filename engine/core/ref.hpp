#pragma once

#include <memory>

namespace engine {

// Shared by an engine object and every Ref to it; `alive` turns false when the object is destroyed.
struct Liveness {
  bool alive = true;
};

// A reference that may outlive its target: it tests as absent once the target has been destroyed.
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* target) : ptr_(target), life_(target ? target->liveness() : nullptr) {}
  template <class U>
  Ref(const Ref<U>& o) : ptr_(o.get()), life_(o.get() ? o.get()->liveness() : nullptr) {}

  T* get() const { return ptr_ && life_ && life_->alive ? ptr_ : nullptr; }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  explicit operator bool() const { return get() != nullptr; }
  bool operator==(const Ref& o) const { return get() == o.get(); }
  bool operator==(const T* p) const { return get() == p; }
  void reset() {
    ptr_ = nullptr;
    life_.reset();
  }

 private:
  T* ptr_ = nullptr;
  std::shared_ptr<const Liveness> life_;
};

}  // namespace engine
