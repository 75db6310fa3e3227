#pragma once

#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/ref.hpp"

namespace engine {

// The listeners of a UI control (a button's click, a slider's or input field's value change).
// Listeners run in the order added; one added or removed while the event runs takes effect on the
// next Invoke. A listener added with an owner component is skipped once that component is gone, so a
// destroyed screen is never called back. Copies of a control (Instantiate) start without listeners.
template <class... Args>
class UiEvent {
 public:
  using Listener = std::function<void(Args...)>;

  UiEvent() = default;
  UiEvent(const UiEvent&) {}
  UiEvent& operator=(const UiEvent&) {
    listeners_->clear();
    return *this;
  }

  void AddListener(Listener f) { listeners_->push_back({std::move(f), nullptr, false}); }
  void AddListener(const Component* owner, Listener f) {
    listeners_->push_back({std::move(f), owner ? owner->liveness() : nullptr, owner != nullptr});
  }
  void UnsubscribeAll() { listeners_ = std::make_shared<std::vector<Entry>>(); }
  int listenerCount() const { return static_cast<int>(listeners_->size()); }

  void Invoke(Args... args) {
    // Hold this list: a listener may replace the listeners (UnsubscribeAll) while it runs.
    std::shared_ptr<std::vector<Entry>> list = listeners_;
    size_t n = list->size();
    for (size_t i = 0; i < n; ++i) {
      const Entry& e = (*list)[i];
      if (e.owned && (!e.owner || !e.owner->alive)) continue;
      Listener f = e.fn;
      f(args...);
    }
  }

 private:
  struct Entry {
    Listener fn;
    std::shared_ptr<const Liveness> owner;
    bool owned;
  };
  std::shared_ptr<std::vector<Entry>> listeners_ = std::make_shared<std::vector<Entry>>();
};

}  // namespace engine
