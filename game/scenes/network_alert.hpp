#pragma once

namespace engine {
class GameObject;
}

namespace game {

class NetworkConnMsg;

// The watchdog's alert canvas, built as a child of the connection object so that it lives as long
// as the watchdog: the alert box (its first child holds the message; buttons Retry, Play offline,
// Quit) and the waiting indicator. Hidden until the watchdog shows it; drawn over every scene.
engine::GameObject* BuildNetworkAlert(engine::GameObject* connectionObject, NetworkConnMsg* watchdog);

}  // namespace game
