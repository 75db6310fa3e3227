#pragma once

#include "engine/core/component.hpp"
#include "engine/core/routine.hpp"

namespace game {

// The start-up splash: resets the automatic sign-in counter and moves on to the scene at build
// index 1 four seconds after the splash started, whether or not the connect succeeded.
class SplashLoading : public engine::Component {
 public:
  static constexpr float kWaitSeconds = 4;

  void Start() override;

 private:
  engine::Routine LoadNextScene();
};

}  // namespace game
