#pragma once

#include "engine/core/component.hpp"

namespace game {

// The race scene's way back to the menu: leaves the room (the server's answer loads the menu),
// and goes to the menu by itself when there is no room to leave or no answer comes. An offline
// ride returns through the splash, which builds a new connection.
class RaceLeave : public engine::Component {
 public:
  static constexpr float kAnswerTimeout = 5;

  void Leave();
  bool leaving() const { return leaving_; }

  void Update() override;

 private:
  bool leaving_ = false;
  float waited_ = 0;
};

}  // namespace game
