#pragma once
#include <asio/awaitable.hpp>
#include <cstddef>
#include <deque>

#include "server/store/store_notice.hpp"

namespace server {

struct ServerContext;

// The friend notices that cross servers sharing one store: what this server sends the others
// (a player here signed in or out, asked or accepted a friend on another server) and what it
// delivers from them to its own sessions, as the friend plug-in does for a friend on this
// server. A notice carries account ids only; names and Facebook ids come from the store here,
// and a request or acceptance is delivered only when the store holds it.
//
// Both ways keep their order. At most MaxWaiting notices wait each way; more are dropped.
// Network thread only; without a shared store it does nothing.
class FriendNotices {
 public:
  static constexpr std::size_t MaxWaiting = 4096;

  FriendNotices(ServerContext& context, std::size_t maxFriends);

  void Publish(StoreNotice::Kind kind, std::int64_t first, std::int64_t second = 0);
  void Received(const StoreNotice& notice);

 private:
  asio::awaitable<void> SendAll();
  asio::awaitable<void> DeliverAll();
  asio::awaitable<void> Deliver(const StoreNotice& notice);
  bool Here(std::int64_t account) const;

  ServerContext& context_;
  const std::size_t maxFriends_;
  std::deque<StoreNotice> outgoing_;
  std::deque<StoreNotice> incoming_;
  bool sending_ = false;
  bool delivering_ = false;
  std::size_t droppedOut_ = 0;
  std::size_t droppedIn_ = 0;
};

}  // namespace server
