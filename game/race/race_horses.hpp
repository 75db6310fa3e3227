#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/game_object.hpp"
#include "engine/core/ref.hpp"
#include "game/rooms/player.hpp"

namespace game {

// What the race controller needs of the scene's player-horse controller: placing the horses on
// their start slots, starting them, the jump button, the end of the player's run and the list of
// horses. The scene's controller (on the object tagged "MainCamera") derives from this next to
// engine::Component, so the controller finds it with GetComponent<RaceHorses>. Everything is pure,
// so a controller that misses a part does not build.
class RaceHorses {
 public:
  virtual ~RaceHorses() = default;

  virtual void InstantiateMyHorse(const Player& player) = 0;
  virtual void InstantiateOtherHorse(const Player& player) = 0;
  virtual void InstantiateAiHorese(int32_t slot, const std::string& name, int32_t type) = 0;
  virtual void shuruKaro() = 0;
  virtual void jump() = 0;  // the HUD's jump button
  // This client's horse completed the race: the round is over for it (isStartRound false, isRank
  // true) and the live ranking label goes away.
  virtual void EndOfRun() = 0;
  // Every horse placed, in placing order (players_).
  virtual std::vector<engine::Ref<engine::GameObject>>& HorseList() = 0;
};

}  // namespace game
