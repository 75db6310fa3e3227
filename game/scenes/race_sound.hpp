#pragma once

#include "engine/core/game_object.hpp"

namespace game {

// The race's sound component on `sound` (the object tagged "sound", whose first audio source plays
// the one-shot effects): the background music, button clicks and the time trial's last-seconds
// ticking as child sources, under the player's sound and music switches.
void AddRaceSound(engine::GameObject* sound);

}  // namespace game
