/*
 * Connects friend events with room events. Awake subscribes to accepted requests, accepted
 * invitations and changes of room or roster; the handlers send messages through FriendManager,
 * join through RoomManager, or recompute the invite buttons. The buttons are always worked out
 * afresh from the current room and roster, so no handler has to track earlier state.
 */
#include "game/friends/game_friend_info.hpp"

#include <algorithm>

#include "engine/platform/log.hpp"
#include "game/core/game_manager.hpp"
#include "game/core/preferences.hpp"
#include "game/friends/friend_info.hpp"
#include "game/friends/friend_layout_group.hpp"
#include "game/friends/friend_listing.hpp"
#include "game/friends/friend_manager.hpp"
#include "game/friends/friends_req.hpp"
#include "game/friends/join_req_intitialize.hpp"
#include "game/rooms/player_info.hpp"
#include "game/rooms/player_listing.hpp"
#include "game/rooms/room_manager.hpp"

namespace game {

namespace {

// Compares account ids, not player ids; empty rows and rows without a player are passed over.
bool InRoster(const std::string& accountId) {
  const auto& rows = PlayerInfo::_playerListings();
  return std::any_of(rows.begin(), rows.end(), [&](const engine::Ref<PlayerListing>& row) {
    return row && row->Player && row->Player->DbRegId == accountId;
  });
}

}  // namespace

void GameFriendInfo::UpdateInviteButtons(const std::string& leaving) {
  const bool inRoom = RoomManager::CurrentRoom().has_value();
  for (auto* list : {&FriendLayoutGroup::_onlineFriends(), &FriendLayoutGroup::_offlineFriends()})
    for (auto& row : *list)
      if (row) row->SetInviteInteractable(inRoom && row->isOnline() && (row->id == leaving || !InRoster(row->id)));
}

void GameFriendInfo::Awake() {
  subs_[0] = FriendsReq::onAcceptReq().Subscribe([this](const std::string& info) { FriendsReq_onAcceptReq(info); });
  subs_[1] = PlayerInfo::onIsJoinFrnd().Subscribe([this] { OnTableFriend(); });
  subs_[2] = PlayerInfo::onIsLeaveFrnd().Subscribe([this](const std::shared_ptr<Player>& pl) { TableLeaveFriend(pl); });
  subs_[3] = RoomManager::onSuccessfulLeaveRoom().Subscribe([this] { OnRoomLeave(); });
  subs_[4] = FriendManager::onNewFriendRequest().Subscribe([](const std::string&) {});
  subs_[5] = JoinReqIntitialize::onSimpleJoinRequest().Subscribe([this](uint16_t roomId) {
    // Set before the join is requested, so that the success handler can tell an invitation from a
    // join through the menu.
    joiningInvitedRoom_ = true;
    RoomManager::JoinRoom(roomId, Preferences::Instance().ItemSelected());
  });
  subs_[6] = RoomManager::onSuccessfulJoinRoom().Subscribe([this](const RoomManager::PlayerList&) {
    // A room joined from an invitation races in that room's mode, whatever the menu had chosen.
    if (joiningInvitedRoom_ && RoomManager::CurrentRoom()) {
      GameManager& gm = GameManager::Instance();
      gm.RoomMode = RoomManager::CurrentRoom()->Mode;
      gm.isTrainingMode = false;
    }
    joiningInvitedRoom_ = false;
    UpdateInviteButtons();
  });
}

void GameFriendInfo::OnDestroy() {
  // The handlers capture this object, so they must not outlive it.
  for (auto& s : subs_) s.Unsubscribe();
}

void GameFriendInfo::FriendsReq_onAcceptReq(const std::string& friend_info) {
  // The list is replaced, so an earlier accepted friend is not sent again.
  MyFriendsList.clear();
  MyFriendsList.push_back(friend_info);
  AddFrnd();
}

void GameFriendInfo::OnTableFriend() { UpdateInviteButtons(); }
void GameFriendInfo::TableLeaveFriend(const std::shared_ptr<Player>& pl) {
  // Without a player the id is empty, and the roster counts as it stands.
  UpdateInviteButtons(pl ? pl->DbRegId : std::string());
}
void GameFriendInfo::OnRoomLeave() { UpdateInviteButtons(); }

void GameFriendInfo::AddFrnd() {
  if (MyFriendsList.empty()) return;
  FriendManager::AddFriendDb(MyFriendsList, FriendInfo::MyLoginType());
}

void GameFriendInfo::SendFriendRequest() {
  FriendManager::SendFriendRequest(GameManager::Instance().Private_Pid, FriendInfo::MyLoginType());
}

void GameFriendInfo::GetOnlineFriend() { FriendManager::GetOnlineFriends(FriendInfo::MyLoginType()); }

}  // namespace game
