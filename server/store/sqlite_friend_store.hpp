/*
 * Declares the SQLite-backed friend lists, requests and account lookups. Parameters named a and b
 * may come in either order, while from and to carry the direction of a request and must not be
 * swapped.
 */
#pragma once

#include "server/store/friend_store.hpp"

struct sqlite3;

namespace server {

// Friendships and requests in the server's SQLite file (tables friendships, friend_requests).
class SqliteFriendStore final : public FriendStore {
 public:
  // Stores the pointer without opening or checking anything; the schema must be in place before
  // the first query.
  explicit SqliteFriendStore(sqlite3* db) : db_(db) {}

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
  // Borrowed and not closed here, so it must stay open as long as this object is used.
  sqlite3* db_;
};

}  // namespace server
