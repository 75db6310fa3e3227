#pragma once

namespace engine {
class GameObject;
}

namespace game {

// The start-up splash: the game's title and a loading indicator, the connection object (made
// only when none exists) and the splash timer.
void BuildSplashScene();

// Makes the persistent connection object: a ServerClient with the build's server settings and the
// GameControl that publishes it, and the connectivity watchdog with its alert canvas.
engine::GameObject* CreateConnectionObject();

}  // namespace game
