#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Component;
class Log;

// Delayed and repeating calls of a component's named operations (Component::Invoke), due on game
// time and run once per frame after the routines.
class InvokeScheduler {
 public:
  explicit InvokeScheduler(Log& log);

  // Calls the operation `name` of owner's message table after `delay` seconds, then every
  // `repeatRate` seconds when that is above zero.
  void Add(Component& owner, std::string_view name, double now, float delay, float repeatRate);
  // Cancels owner's calls of `name`, or all of owner's calls when `name` is empty.
  void Cancel(const Component& owner, std::string_view name);
  bool Has(const Component& owner, std::string_view name) const;

  // Runs the calls that are due at game time `now`.
  void Run(double now);
  // Drops cancelled calls and those of destroyed components.
  void Compact();
  bool needsCompact() const { return needsCompact_; }

 private:
  struct Entry {
    Component* owner;
    std::string name;
    double due;
    float repeatRate;  // < 0: once
    bool cancelled = false;
  };

  Log& log_;
  std::vector<Entry> invokes_;
  bool needsCompact_ = false;
};

}  // namespace engine
