#pragma once

#include <array>

namespace engine {
class GameObject;
}

namespace game {

// The horse templates of the race scene, two models each (slot 0 and slot 1; the other slots stay
// empty): the player's own horse, the other players' copies and the computer riders.
struct RaceHorseTemplates {
  std::array<engine::GameObject*, 5> own{};
  std::array<engine::GameObject*, 5> other{};
  std::array<engine::GameObject*, 5> ai{};
};

// Builds the templates, inactive; `orbitCamera` is the camera that circles the player's horse
// after the finish.
RaceHorseTemplates BuildRaceHorseTemplates(engine::GameObject* orbitCamera);

}  // namespace game
