#pragma once

#include "server/store/friend_store.hpp"

namespace server {

class PgConnection;

// Friendships and requests in a PostgreSQL database (tables friendships, friend_requests). A
// change locks the rows of both accounts first (in id order, so two changes never wait on each
// other), so its checks and its write see what another server did to either account.
class PgFriendStore final : public FriendStore {
 public:
  explicit PgFriendStore(PgConnection& connection) : db_(connection) {}

  bool AreFriends(std::int64_t a, std::int64_t b) override;
  bool RequestOpen(std::int64_t from, std::int64_t to) override;
  RequestResult AddRequest(std::int64_t from, std::int64_t to, const Limits& limits) override;
  AcceptResult Accept(std::int64_t from, std::int64_t to, const Limits& limits) override;
  bool Befriend(std::int64_t a, std::int64_t b, const Limits& limits) override;
  bool Decline(std::int64_t from, std::int64_t to) override;
  bool Remove(std::int64_t a, std::int64_t b) override;
  std::vector<Entry> FriendsOf(std::int64_t id, std::size_t limit) override;
  std::vector<Entry> RequestsTo(std::int64_t id, std::size_t limit) override;
  std::vector<Entry> RequestsFrom(std::int64_t id, std::size_t limit) override;
  std::optional<Entry> FindByFbId(std::string_view fbId) override;
  std::optional<Entry> FindById(std::int64_t id) override;

 private:
  PgConnection& db_;
};

}  // namespace server
