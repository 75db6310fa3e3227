#pragma once

namespace engine {
class GameObject;
}

namespace game {

// Builds the friends button on `canvas` (unless the screen brings its own, which raises the menu's
// OnShowFrndObj) and, unless a friend panel lives on from an earlier scene, the persistent friend
// panel with its popups (friend request, new friend, friend online, room invitation, daily cash and
// event messages).
void BuildFriendPanel(engine::GameObject& canvas, bool withButton = true);

}  // namespace game
