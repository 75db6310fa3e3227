#pragma once

#include "engine/core/component.hpp"

namespace game {

// Sets up the push service as the game starts, with its own application id; notifications that
// arrive while the game is in front are shown, and opening one does nothing more. The relay
// component sets the service up again, with its own handlers, once the player is signed in.
class GameStart : public engine::Component {
 public:
  void Start() override;
};

}  // namespace game
