#pragma once

#include "engine/core/component.hpp"
#include "engine/core/ref.hpp"
#include "engine/core/routine.hpp"

namespace engine {
class Image;
}

namespace game {

// The start-up splash: resets the automatic sign-in counter and moves on to the scene at build
// index 1 four seconds after the splash started, whether or not the connect succeeded. The loading
// bar fills over those four seconds.
class SplashLoading : public engine::Component {
 public:
  static constexpr float kWaitSeconds = 4;

  engine::Ref<engine::Image> progressBar;  // a filled image, from the scene

  void Start() override;
  void Update() override;

 private:
  engine::Routine LoadNextScene();
  double startTime_ = 0;
};

}  // namespace game
