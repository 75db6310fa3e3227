#pragma once
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "net/friend_info.hpp"
#include "net/tags.hpp"
#include "server/log.hpp"
#include "server/plugins/friend_notices.hpp"
#include "server/plugins/plugin.hpp"
#include "server/server_context.hpp"
#include "server/store/friend_store.hpp"

namespace server {

class SocialDirectory;

// The friend plug-in (tags 256-511): friend requests between players who meet in the game,
// friendships stored beside the accounts, the friends of a Facebook player that the social
// directory knows, and presence notices.
//
// Who asks is always the session's account: the friend info string of the player ("id_name_type")
// is built here from the account, and the identity strings that the requests carry are read and
// dropped. A friendship is only made from an open request that the other account sent to this
// one, or, for a Facebook player, for a friend the social directory lists who has an account.
// When a player signs in, every friend online hears FriendLoggedIn; when the player signs out or
// the connection ends, FriendLoggedOut. Those notices go out in the order of the sign-ins and
// sign-outs that caused them. With a store that several servers share, the same notices reach
// friends on the other servers (FriendNotices), and friends there count as online.
class FriendPlugin : public Plugin {
 public:
  // `social` may be null (no HTTP side services): Facebook friend lists are then ignored.
  FriendPlugin(ServerContext& context, const SocialDirectory* social);

  std::uint8_t Number() const override { return net::Tags::Friends; }
  std::string_view Name() const override { return "friends"; }
  std::span<const std::uint16_t> HandledTags() const override;
  asio::awaitable<void> Handle(Session& session, const net::Message& message) override;
  void OnSignedIn(Session& session) override;
  void OnSignedOut(Session& session, const SignedInAccount& account) override;

  // The friend info string of an account.
  static std::string InfoOf(std::int64_t id, const std::string& displayName, const std::string& fbId);

 private:
  struct PresenceNotice {
    bool signedIn = false;
    SignedInAccount account;
  };

  asio::awaitable<void> FriendRequest(Session& session, const net::Message& message);
  asio::awaitable<void> AddMyFriends(Session& session, const net::Message& message);
  asio::awaitable<void> AcceptRequest(Session& session, const net::Message& message);
  asio::awaitable<void> DeclineRequest(Session& session, const net::Message& message);
  asio::awaitable<void> RemoveFriend(Session& session, const net::Message& message);
  std::optional<std::int64_t> OtherAccount(Session& session, const net::Message& message, std::uint16_t failed,
                                           const char* what);
  asio::awaitable<void> GetOnlineFriends(Session& session, const net::Message& message);
  asio::awaitable<void> GetAllFriends(Session& session);
  // Sends AcceptRequestSuccess to both sides (those online) of a new friendship; `otherElsewhere`:
  // the other is signed in on another server.
  void Befriended(Session& session, const SignedInAccount& me, const FriendStore::Entry& other,
                  bool otherElsewhere = false);
  // The account of an entry of the Facebook friend list, when the directory lists the two as
  // friends and the other has an account.
  asio::awaitable<std::optional<FriendStore::Entry>> FacebookFriend(const Session& session, const SignedInAccount& me,
                                                                    const net::FriendInfo& entry);
  asio::awaitable<void> SendPresence();

  bool Online(std::int64_t accountId) const;
  void Note(const Session& session, Log::Level level, const std::string& text);

  ServerContext& context_;
  const SocialDirectory* social_;
  FriendStore::Limits limits_;
  FriendNotices notices_;
  std::deque<PresenceNotice> presence_;
  bool presenceRunning_ = false;
};

}  // namespace server
