#pragma once

#include <string>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/event.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/ref.hpp"
#include "game/friends/friend_properties.hpp"

namespace engine {
class Text;
}

namespace game {

class FriendListing;
class AcceptReqStatus;

// The friend panel: one list of the player's friends, online friends first, each sorted by name;
// kept current as friends sign in and out. It greets every friend once per sign-in through a pushed
// notification and is where pushed notifications end up (invitations, friend-online notices, daily
// cash and event messages). The first panel lives for the whole run; the two lists belong to the
// client world and are read by other screens.
class FriendLayoutGroup : public engine::Component {
 public:
  using Listings = std::vector<engine::Ref<FriendListing>>;

  // Seconds from the panel's start to the friend-list query, and from the list to the greeting.
  static constexpr float kAskDelay = 4;
  static constexpr float kGreetDelay = 3;
  static constexpr float kInvitationShown = 4;
  // Rows the list shows at once; the rest are reached with the paging buttons.
  static constexpr int kVisibleRows = 8;
  static constexpr float kRowHeight = 60;
  // Rows the panel holds at most; a longer list from the server is cut (logged).
  static constexpr size_t kMaxFriends = 500;

  static Listings& _onlineFriends();
  static Listings& _offlineFriends();
  static engine::Event<const std::vector<FriendProperties>&>& AddFbFrndDb();
  static engine::Event<>& ActiveFrndStatus();
  static bool& created();
  static bool& isfriendUiOn();
  // The panel that lives on; absent before the first one woke and after it went.
  static engine::Ref<FriendLayoutGroup>& Instance();
  // Whether `accountId` is in either list.
  static bool IsFriend(const std::string& accountId);

  engine::Ref<engine::GameObject> rowTemplate;  // carries a FriendListing
  engine::Ref<engine::GameObject> ParentListObj;
  engine::Ref<engine::GameObject> TableReqObj;
  engine::Ref<engine::GameObject> DailyCashObj;
  engine::Ref<engine::GameObject> EventMsgObj;
  engine::Ref<engine::GameObject> FriendOnlineNoti;
  engine::Ref<engine::GameObject> FrndReqReceiveObj;
  engine::Ref<AcceptReqStatus> reqStatusScript;
  engine::Ref<engine::GameObject> ShowPosiObj, HidePosiObj;
  engine::Ref<engine::Text> emptyText;  // shown while the list is empty
  engine::Ref<engine::GameObject> pageUp, pageDown;
  // Opens the panel while the player waits in a room for the race to start (the menu's friends
  // button is not there then).
  engine::Ref<engine::GameObject> inviteOpener;

  void FriendLogin(const std::string& friendinf);
  void FriendLogout(const std::string& friendinfo);
  void FriendListUpdate(const std::vector<std::string>& onlineFriends, const std::vector<std::string>& offlineFriends);
  void RequestAccepted(const std::string& friend_info, bool online);
  void NewFriendRequest(const std::string& friend_info);
  void OnFriendObj();
  void OffFriendObj();
  void TogglePanel();
  void JoinTableRequest(const std::string& msg, const std::string& code, const std::string& JoinInfo);
  void DailyMsg(int Code, const std::string& msg);
  void AddFriendChk();
  void Page(int delta);

  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;

 private:
  void StartClearFriend();
  void AddListing(const std::string& info, Listings& list, bool online);
  static void RemoveListing(const std::string& friendId, Listings& list);
  void SortListings();
  void LayOut();
  engine::Routine AskForFriends();
  engine::Routine Greet();
  engine::Routine CloseInvitation();
  engine::Routine OnlineNotice();

  std::vector<engine::Subscription> subs_;
  engine::RoutineId invitationClose_{}, notice_{};
  bool persistent_ = false;
  int firstRow_ = 0;
  // The player's identity for the request AskForFriends sends, in storage made with the panel.
  std::string identity_;
};

}  // namespace game
