#pragma once

namespace game {

// The race scene.
void BuildRaceScene();

}  // namespace game
