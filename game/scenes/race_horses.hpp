#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace engine {
class GameObject;
class Transform;
}  // namespace engine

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

// A horse with its rider standing for show (the shop's stand): the race horse's model and its idle
// pose, dressed as `type`, without the race's components.
engine::GameObject* BuildShowHorse(const std::string& name, engine::Transform* parent, int32_t type);

}  // namespace game
