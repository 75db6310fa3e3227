#pragma once
#include <cassert>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace net {

template <class T>
class ObjectPool;

// Owning handle to a pooled object; gives it back to its pool when destroyed. Move-only.
template <class T>
class Pooled {
 public:
  Pooled() = default;
  Pooled(std::unique_ptr<T> object, std::shared_ptr<ObjectPool<T>> pool)
      : object_(std::move(object)), pool_(std::move(pool)) {}
  Pooled(Pooled&&) noexcept = default;
  Pooled& operator=(Pooled&& other) noexcept {
    if (this != &other) {
      Release();
      object_ = std::move(other.object_);
      pool_ = std::move(other.pool_);
    }
    return *this;
  }
  ~Pooled() { Release(); }

  T* operator->() const { return object_.get(); }
  T& operator*() const { return *object_; }
  T* get() const { return object_.get(); }
  explicit operator bool() const { return object_ != nullptr; }

  // Turns the handle into shared ownership; the object goes back to the pool with the last owner.
  std::shared_ptr<T> Share() && {
    auto pool = std::move(pool_);
    T* raw = object_.release();
    return std::shared_ptr<T>(raw, [pool](T* p) {
      if (pool) {
        pool->Give(std::unique_ptr<T>(p));
      } else {
        delete p;
      }
    });
  }

  void Release() {
    if (object_ && pool_) pool_->Give(std::move(object_));
    object_.reset();
    pool_.reset();
  }

 private:
  std::unique_ptr<T> object_;
  std::shared_ptr<ObjectPool<T>> pool_;
};

// A thread-safe cache of at most `capacity` idle objects. Take() reuses an idle object or makes a
// new one; released objects are reset and cached while there is room, freed otherwise.
template <class T>
class ObjectPool : public std::enable_shared_from_this<ObjectPool<T>> {
 public:
  using Reset = std::function<void(T&)>;

  static std::shared_ptr<ObjectPool> Create(std::size_t capacity, Reset reset) {
    return std::shared_ptr<ObjectPool>(new ObjectPool(capacity, std::move(reset)));
  }

  Pooled<T> Take() {
    std::unique_ptr<T> object;
    {
      std::lock_guard lock(mutex_);
      if (!idle_.empty()) {
        object = std::move(idle_.back());
        idle_.pop_back();
      }
    }
    if (!object) object = std::make_unique<T>();
    return Pooled<T>(std::move(object), this->shared_from_this());
  }

  void Give(std::unique_ptr<T> object) {
    assert(object && "ObjectPool::Give needs an object");
    reset_(*object);
    std::lock_guard lock(mutex_);
    if (idle_.size() < capacity_) idle_.push_back(std::move(object));
  }

  std::size_t IdleCount() const {
    std::lock_guard lock(mutex_);
    return idle_.size();
  }
  std::size_t Capacity() const { return capacity_; }

 private:
  ObjectPool(std::size_t capacity, Reset reset) : capacity_(capacity), reset_(std::move(reset)) {
    idle_.reserve(capacity);
  }

  const std::size_t capacity_;
  const Reset reset_;
  mutable std::mutex mutex_;
  std::vector<std::unique_ptr<T>> idle_;
};

}  // namespace net
