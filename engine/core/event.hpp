#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace engine {

namespace detail {
struct EventStateBase {
  virtual ~EventStateBase() = default;
  virtual void Unsubscribe(uint64_t id) = 0;
};
}  // namespace detail

// Holds one subscription to an Event and ends it when destroyed (or on Unsubscribe). Moving keeps the
// subscription; copying gives an empty token, so a component copied from a template subscribes anew.
class Subscription {
 public:
  Subscription() = default;
  Subscription(std::weak_ptr<detail::EventStateBase> state, uint64_t id) : state_(std::move(state)), id_(id) {}
  Subscription(Subscription&& o) noexcept : state_(std::move(o.state_)), id_(std::exchange(o.id_, 0)) {}
  Subscription& operator=(Subscription&& o) noexcept {
    if (this != &o) {
      Unsubscribe();
      state_ = std::move(o.state_);
      id_ = std::exchange(o.id_, 0);
    }
    return *this;
  }
  Subscription(const Subscription&) {}
  Subscription& operator=(const Subscription&) {
    Unsubscribe();
    return *this;
  }
  ~Subscription() { Unsubscribe(); }

  void Unsubscribe() {
    if (id_ == 0) return;
    if (auto s = state_.lock()) s->Unsubscribe(id_);
    state_.reset();
    id_ = 0;
  }
  bool active() const { return id_ != 0 && !state_.expired(); }

 private:
  std::weak_ptr<detail::EventStateBase> state_;
  uint64_t id_ = 0;
};

// A typed event. Handlers run in the order they subscribed. A handler may subscribe or unsubscribe
// (itself or others) while the event is being raised: one removed during a raise is not called
// after its removal; one added during a raise is first called by the next raise.
template <class... Args>
class Event {
 public:
  using Handler = std::function<void(Args...)>;

  Event() : state_(std::make_shared<State>()) {}
  Event(const Event&) = delete;
  Event& operator=(const Event&) = delete;

  [[nodiscard]] Subscription Subscribe(Handler handler) {
    uint64_t id = ++state_->nextId;
    state_->slots.push_back({id, std::move(handler)});
    return Subscription(state_, id);
  }

  void Raise(Args... args) {
    // Keep the state alive even if a handler destroys the owner of this event.
    std::shared_ptr<State> state = state_;
    size_t count = state->slots.size();
    ++state->raising;
    for (size_t i = 0; i < count && i < state->slots.size(); ++i) {
      if (state->slots[i].id == 0) continue;
      // Copy the handler: it may unsubscribe itself, which must not destroy the code that runs.
      Handler h = state->slots[i].handler;
      h(args...);
    }
    if (--state->raising == 0 && state->removed) {
      std::erase_if(state->slots, [](const Slot& s) { return s.id == 0; });
      state->removed = false;
    }
  }

  bool HasSubscribers() const {
    for (auto& s : state_->slots)
      if (s.id != 0) return true;
    return false;
  }
  size_t SubscriberCount() const {
    size_t n = 0;
    for (auto& s : state_->slots) n += s.id != 0;
    return n;
  }

 private:
  struct Slot {
    uint64_t id;
    Handler handler;
  };
  struct State : detail::EventStateBase {
    std::vector<Slot> slots;
    uint64_t nextId = 0;
    int raising = 0;
    bool removed = false;
    void Unsubscribe(uint64_t id) override {
      for (auto it = slots.begin(); it != slots.end(); ++it) {
        if (it->id != id) continue;
        if (raising > 0) {
          it->id = 0;
          removed = true;
        } else {
          slots.erase(it);
        }
        return;
      }
    }
  };
  std::shared_ptr<State> state_;
};

}  // namespace engine
