#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/event.hpp"
#include "game/rooms/player.hpp"

namespace game {

// Glue between the friend screens and the room: sends an accepted friend request to the server,
// joins the room of an accepted invitation, and keeps the friend rows' invite buttons in step with
// the room and its roster (a friend can be invited only while the player is in a room the friend is
// not in).
class GameFriendInfo : public engine::Component {
 public:
  std::vector<std::string> MyFriendsList;

  void FriendsReq_onAcceptReq(const std::string& friend_info);
  void OnTableFriend();
  // pl is still listed in the roster while its leaving is announced.
  void TableLeaveFriend(const std::shared_ptr<Player>& pl);
  void OnRoomLeave();
  void AddFrnd();
  void SendFriendRequest();
  void GetOnlineFriend();

  // Sets every friend row's invite button from the current room and roster; `leaving` (an account
  // id) counts as no longer in the room.
  static void UpdateInviteButtons(const std::string& leaving = {});

  void Awake() override;
  void OnDestroy() override;

 private:
  engine::Subscription subs_[7];
  bool joiningInvitedRoom_ = false;
};

}  // namespace game
