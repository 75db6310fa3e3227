/*
 * Sends a friend request for the stored id, then disables the button on the same object for kPause
 * seconds.
 */
#include "game/friends/friend_request_send.hpp"

#include "engine/core/game_object.hpp"
#include "engine/ui/button.hpp"
#include "game/friends/friend_info.hpp"
#include "game/friends/friend_manager.hpp"

namespace game {

void FriendRequestSend::SendRequest() {
  auto* button = GetComponent<engine::Button>();
  if (button && !button->interactable) return;
  FriendManager::SendFriendRequest(id, FriendInfo::MyLoginType());
  StartCoroutine(PauseButton());
}

engine::Routine FriendRequestSend::PauseButton() {
  auto* button = GetComponent<engine::Button>();
  if (button) button->interactable = false;
  co_await engine::Wait(kPause);
  // The button is fetched afresh after the wait, since the earlier pointer may no longer be valid.
  if (auto* again = GetComponent<engine::Button>()) again->interactable = true;
}

}  // namespace game
