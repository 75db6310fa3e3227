#pragma once

#include "engine/core/component.hpp"
#include "engine/core/ref.hpp"

namespace game {

class MyPlayerController;

// The desktop's keys for the race controls: Space jumps, Return hits the gauge, C changes the camera.
class RaceKeys : public engine::Component {
 public:
  engine::Ref<MyPlayerController> controller;

  void Update() override;
};

}  // namespace game
