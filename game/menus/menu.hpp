#pragma once

#include "engine/core/component.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/ref.hpp"

namespace game {

// The main menu's frame settings: 60 frames a second, the game clock at normal speed and the audio
// running again (a race may have paused either). On Android the back key shows the exit dialog.
class Menu : public engine::Component {
 public:
  static constexpr int kFrameRate = 60;

  engine::Ref<engine::GameObject> ExitDialog;
  engine::Ref<engine::GameObject> ads;

  void PlayBtn();
  void Exit();

  void Start() override;
  void Update() override;
};

}  // namespace game
