#pragma once

#include <cstddef>
#include <mutex>
#include <new>
#include <vector>

namespace net {

// Memory for the small handlers one thread hands to another (a frame on its way to the network
// thread): the sending thread takes a block and the network thread gives it back, so a steady
// stream of sends reuses a few blocks instead of asking the heap for each. What does not fit a
// block comes from the heap as usual; at most kKept blocks are kept.
class HandlerMemory {
 public:
  static constexpr std::size_t kBlock = 256;
  static constexpr std::size_t kKept = 64;

  // `ready` blocks are made at once, so that the first handlers find them.
  explicit HandlerMemory(std::size_t ready = 8) {
    free_.reserve(kKept);
    for (std::size_t i = 0; i < ready && i < kKept; ++i) free_.push_back(::operator new(kBlock));
  }
  HandlerMemory(const HandlerMemory&) = delete;
  HandlerMemory& operator=(const HandlerMemory&) = delete;
  ~HandlerMemory() {
    for (void* p : free_) ::operator delete(p);
  }

  void* Take(std::size_t size, std::size_t align) {
    if (!Fits(size, align)) return ::operator new(size, std::align_val_t(align));
    {
      std::lock_guard lock(mutex_);
      if (!free_.empty()) {
        void* p = free_.back();
        free_.pop_back();
        return p;
      }
    }
    return ::operator new(kBlock);
  }

  void Give(void* p, std::size_t size, std::size_t align) {
    if (!Fits(size, align)) return ::operator delete(p, std::align_val_t(align));
    {
      std::lock_guard lock(mutex_);
      if (free_.size() < kKept) {
        free_.push_back(p);
        return;
      }
    }
    ::operator delete(p);
  }

 private:
  static bool Fits(std::size_t size, std::size_t align) {
    return size <= kBlock && align <= __STDCPP_DEFAULT_NEW_ALIGNMENT__;
  }

  std::mutex mutex_;
  std::vector<void*> free_;
};

// A standard allocator over a HandlerMemory, for binding to a handler.
template <class T>
class HandlerAllocator {
 public:
  using value_type = T;

  explicit HandlerAllocator(HandlerMemory& memory) : memory_(&memory) {}
  template <class U>
  HandlerAllocator(const HandlerAllocator<U>& other) : memory_(other.memory()) {}

  T* allocate(std::size_t n) { return static_cast<T*>(memory_->Take(n * sizeof(T), alignof(T))); }
  void deallocate(T* p, std::size_t n) { memory_->Give(p, n * sizeof(T), alignof(T)); }
  HandlerMemory* memory() const { return memory_; }

  template <class U>
  bool operator==(const HandlerAllocator<U>& other) const {
    return memory_ == other.memory();
  }

 private:
  HandlerMemory* memory_;
};

}  // namespace net
