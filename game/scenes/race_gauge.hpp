#pragma once

namespace engine {
class Button;
class GameObject;
class Text;
}  // namespace engine

namespace game {

// The player's race controls that drive the horse: the speed gauge with its swinging needle and
// hit button, the camera button, the live position, the time-trial clock and the Leave button.
struct RaceGauge {
  engine::GameObject* canvas = nullptr;
  engine::GameObject* needle = nullptr;
  engine::Button* hit = nullptr;
  engine::Button* camera = nullptr;
  engine::Button* leave = nullptr;           // the way back to the menu during the race
  engine::GameObject* clockPanel = nullptr;  // its first child carries the clock text
  engine::Text* rank = nullptr;
};

RaceGauge BuildRaceGauge();

}  // namespace game
