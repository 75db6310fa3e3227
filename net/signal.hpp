#pragma once
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace net {

// A thread-safe multicast callback list. Subscribe() returns a token that unsubscribes when it is
// destroyed (or on Unsubscribe()). Once Unsubscribe() returns on a thread other than the raising
// one, the handler is not running and will not run again; a handler may unsubscribe itself or
// others while it runs. Raises are serialised. Handlers must not wait for a thread that is
// unsubscribing from the same signal.
template <class... Args>
class Signal {
  struct Slot {
    std::function<void(Args...)> fn;
    std::atomic<bool> active{true};
  };
  struct State {
    std::mutex mutex;
    std::vector<std::shared_ptr<Slot>> slots;
    std::recursive_mutex raiseMutex;
    std::atomic<std::thread::id> raisingThread{};
  };

 public:
  class Subscription {
   public:
    Subscription() = default;
    Subscription(std::weak_ptr<State> state, std::weak_ptr<Slot> slot)
        : state_(std::move(state)), slot_(std::move(slot)) {}
    Subscription(Subscription&&) noexcept = default;
    Subscription& operator=(Subscription&& other) noexcept {
      if (this != &other) {
        Unsubscribe();
        state_ = std::move(other.state_);
        slot_ = std::move(other.slot_);
      }
      return *this;
    }
    ~Subscription() { Unsubscribe(); }

    void Unsubscribe() {
      auto state = state_.lock();
      auto slot = slot_.lock();
      state_.reset();
      slot_.reset();
      if (!state || !slot) return;
      {
        std::lock_guard lock(state->mutex);
        std::erase(state->slots, slot);
      }
      slot->active = false;
      if (state->raisingThread.load() != std::this_thread::get_id()) {
        // Waits for a raise in progress on another thread to finish.
        std::lock_guard wait(state->raiseMutex);
      }
    }
    bool Active() const { return !slot_.expired(); }

   private:
    std::weak_ptr<State> state_;
    std::weak_ptr<Slot> slot_;
  };

  Signal() : state_(std::make_shared<State>()) {}
  Signal(const Signal&) = delete;
  Signal& operator=(const Signal&) = delete;

  [[nodiscard]] Subscription Subscribe(std::function<void(Args...)> fn) {
    auto slot = std::make_shared<Slot>();
    slot->fn = std::move(fn);
    std::lock_guard lock(state_->mutex);
    state_->slots.push_back(slot);
    return Subscription(state_, slot);
  }

  bool HasSubscribers() const {
    std::lock_guard lock(state_->mutex);
    return !state_->slots.empty();
  }

  // Calls every handler subscribed when the raise starts and still subscribed when its turn comes.
  // An exception from a handler ends the raise and propagates.
  void Raise(Args... args) const {
    std::lock_guard raising(state_->raiseMutex);
    const auto previous = state_->raisingThread.exchange(std::this_thread::get_id());
    struct Restore {
      State& s;
      std::thread::id previous;
      ~Restore() { s.raisingThread = previous; }
    } restore{*state_, previous};
    std::vector<std::shared_ptr<Slot>> slots;
    {
      std::lock_guard lock(state_->mutex);
      slots = state_->slots;
    }
    for (const auto& slot : slots) {
      if (slot->active) slot->fn(args...);
    }
  }

 private:
  std::shared_ptr<State> state_;
};

}  // namespace net
