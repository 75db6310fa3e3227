#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/ref.hpp"

namespace engine {
class AsyncOperation;
class Button;
class GameObject;
class Slider;
}  // namespace engine

namespace game {

// The level selection: one button per level, the ones not yet reached locked, a loading bar
// while the chosen level loads, Back and Quit.
//
// The level scene is both the selection and the level: a level chosen here (or retried, or the
// next one) is marked as wanted before the scene loads, and the scene then builds that level;
// otherwise it builds this screen.
class LevelSelect : public engine::Component {
 public:
  engine::Ref<engine::GameObject> Load_Screen;
  bool Locked = true;
  std::vector<engine::Ref<engine::Button>> LevelButtons;  // level n is entry n - 1
  engine::Ref<engine::Slider> FillBar;

  // Whether the next load of the level scene plays a level (one per client world).
  static bool& LevelWanted();

  void Start() override;
  void Update() override;
  const engine::MessageTable& Messages() const override;

  void PlayLevel(int32_t level);
  void BackBtn();
  void GameQuit();

  // Sets the buttons' lock from the stored `level`.
  void LockButtons();

 private:
  engine::AsyncOperation* load_ = nullptr;
};

}  // namespace game
