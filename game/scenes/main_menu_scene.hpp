#pragma once

namespace game {

// The main menu scene, "MainMenu_horse": the lobby (main menu panel with the race-mode buttons,
// the room panel with its room list, room form and in-room view, the loading overlay), the room
// protocol client and the roster of the current room, laid out for 1280×720.
void BuildMainMenuScene();

// The roster's persistent object: a canvas of its own with the row template (inactive). Only the
// first one made lives on; later ones remove themselves when they wake.
void CreateRosterObject();

}  // namespace game
