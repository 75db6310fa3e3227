#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/event.hpp"
#include "game/friends/friend_properties.hpp"

namespace net {
struct MessageReceivedEventArgs;
}

namespace game {

// The client side of the friend plug-in (tags 256-511): sends friend requests, answers, list
// queries and the import of social friends, and turns what the server sends into typed events of
// the client world. A component in a scene listens to the connection while it lives.
class FriendManager : public engine::Component {
 public:
  static engine::Event<const std::string&>& onNewFriendRequest();               // friendInfoReq
  static engine::Event<const std::string&, bool>& onSuccessfulAcceptRequest();  // friend info, online
  static engine::Event<const std::string&>& onSuccessfulDeclineRequest();
  static engine::Event<const std::string&>& onSuccessfulRemoveFriend();
  static engine::Event<const std::vector<std::string>&, const std::vector<std::string>&>&
  onSuccessfulGetAllFriends();                                 // online, offline
  static engine::Event<const std::string&>& onFriendLogin();   // friend info string
  static engine::Event<const std::string&>& onFriendLogout();  // the friend's Id

  static void SendFriendRequest(uint32_t friendId, const std::string& exInfo);
  static void AcceptFriendRequest(const std::string& friendName);
  static void DeclineFriendRequest(const std::string& friendName);
  static void RemoveFriend(const std::string& friendName);
  static void GetAllFriends();
  static void AddFriendDb(const std::vector<std::string>& AddFriends, const std::string& MyInfo);
  static void GetOnlineFriends(const std::string& myInfo);

  // Sends the listed social friends to the server as friends to add; nothing for an empty list.
  void AddFbFriend(const std::vector<FriendProperties>& FbFrndList);

  // Handles one received message; tags outside 256-511 and those the client only sends are ignored.
  static void OnDataHandler(const net::MessageReceivedEventArgs& e);

  void Start() override;
  void OnDestroy() override;

 private:
  engine::Subscription messages_, bridgeFriends_, panelFriends_;
};

}  // namespace game
