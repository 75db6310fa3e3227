#pragma once

#include "engine/core/routine.hpp"

namespace game {

// Implemented by the connectivity watchdog that sits on the connection object. After every
// successful connect the messaging client starts the watchdog's start timer on itself (the timer
// hides the watchdog's waiting indicator and alert a moment later).
class ConnectionWatch {
 public:
  virtual ~ConnectionWatch() = default;
  virtual engine::Routine StartTimer() = 0;
};

}  // namespace game
