#pragma once
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "server/store/account.hpp"

struct sqlite3;

namespace server {

// Friendships and open friend requests between accounts. Call on the database thread
// (Database::Run); SQLite failures throw std::runtime_error. Every change that checks first
// checks and writes in one transaction, so two players asking each other at once make one request.
struct FriendStore {
  struct Limits {
    std::size_t maxFriends = 150;      // per account
    std::size_t maxOpenRequests = 50;  // asked by one account and not yet answered
    std::size_t maxAskedOf = 100;      // open requests to one account
  };
  enum class RequestResult { Stored, AlreadyFriends, RequestOpen, TooMany };
  enum class AcceptResult { Accepted, NoRequest, TooMany };

  // A friend or requester as the friend messages describe it.
  struct Entry {
    std::int64_t id = 0;
    std::string displayName;
    std::string fbId;  // empty when not linked to Facebook
  };

  static bool AreFriends(sqlite3* db, std::int64_t a, std::int64_t b);
  static bool RequestOpen(sqlite3* db, std::int64_t from, std::int64_t to);
  // Stores a request from `from` to `to` unless they are friends, a request is open either way,
  // or either side is at its limit.
  static RequestResult AddRequest(sqlite3* db, std::int64_t from, std::int64_t to, const Limits& limits);
  // Makes the two friends when `from` has an open request to `to`; the requests between them go.
  static AcceptResult Accept(sqlite3* db, std::int64_t from, std::int64_t to, const Limits& limits);
  // Makes the two friends without a request (friends elsewhere); false when they already are or
  // either is at its limit.
  static bool Befriend(sqlite3* db, std::int64_t a, std::int64_t b, const Limits& limits);
  // False when there was no such request.
  static bool Decline(sqlite3* db, std::int64_t from, std::int64_t to);
  // False when they were not friends.
  static bool Remove(sqlite3* db, std::int64_t a, std::int64_t b);

  // At most `limit` entries each, by account id.
  static std::vector<Entry> FriendsOf(sqlite3* db, std::int64_t id, std::size_t limit);
  static std::vector<Entry> RequestsTo(sqlite3* db, std::int64_t id, std::size_t limit);
  static std::vector<Entry> RequestsFrom(sqlite3* db, std::int64_t id, std::size_t limit);
  static std::optional<Entry> FindByFbId(sqlite3* db, std::string_view fbId);
  static std::optional<Entry> FindById(sqlite3* db, std::int64_t id);
};

}  // namespace server
