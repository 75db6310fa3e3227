#pragma once

namespace game {

// The campaign level scene.
void BuildLevelScene();

}  // namespace game
