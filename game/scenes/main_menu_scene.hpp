#pragma once

namespace game {

// The main menu scene, "MainMenu_horse".
void BuildMainMenuScene();

}  // namespace game
