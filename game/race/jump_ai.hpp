#pragma once

#include "engine/core/component.hpp"

namespace game {

// Makes a computer rider's horse jump at the marks the track sets ahead of each hurdle ("AiHurdle"),
// so that it is in its jump when it reaches the hurdle.
class JumpAi : public engine::Component {
 public:
  void OnTriggerEnter(engine::Collider& other) override;
};

}  // namespace game
