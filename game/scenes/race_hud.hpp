#pragma once

namespace engine {
class GameObject;
}

namespace game {

// The race scene's HUD under `canvas` (pot, waiting text, countdown, race controls, track map,
// help, result board, loading overlay, training's game-over panel) and, under the canvas, the race
// controller object "RaceController" with ControllerLogic, UiController, RaceInfo and MasterSwitch,
// wired to it. The HUD answers the named message "StartTimer" (the countdown).
void BuildRaceHud(engine::GameObject* canvas);

}  // namespace game
