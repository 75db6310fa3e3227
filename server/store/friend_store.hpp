#pragma once
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "server/store/account.hpp"

namespace server {

// Friendships and open friend requests between accounts, one implementation per database engine.
// Call them through Database::Run; failures of the database throw std::runtime_error. Every
// change that checks first checks and writes in one transaction, so two players asking each
// other at once make one request, on one server or on two.
class FriendStore {
 public:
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

  virtual ~FriendStore() = default;

  virtual bool AreFriends(std::int64_t a, std::int64_t b) = 0;
  virtual bool RequestOpen(std::int64_t from, std::int64_t to) = 0;
  // Stores a request from `from` to `to` unless they are friends, a request is open either way,
  // or either side is at its limit.
  virtual RequestResult AddRequest(std::int64_t from, std::int64_t to, const Limits& limits) = 0;
  // Makes the two friends when `from` has an open request to `to`; the requests between them go.
  virtual AcceptResult Accept(std::int64_t from, std::int64_t to, const Limits& limits) = 0;
  // Makes the two friends without a request (friends elsewhere); false when they already are or
  // either is at its limit.
  virtual bool Befriend(std::int64_t a, std::int64_t b, const Limits& limits) = 0;
  // False when there was no such request.
  virtual bool Decline(std::int64_t from, std::int64_t to) = 0;
  // False when they were not friends.
  virtual bool Remove(std::int64_t a, std::int64_t b) = 0;

  // At most `limit` entries each, by account id.
  virtual std::vector<Entry> FriendsOf(std::int64_t id, std::size_t limit) = 0;
  virtual std::vector<Entry> RequestsTo(std::int64_t id, std::size_t limit) = 0;
  virtual std::vector<Entry> RequestsFrom(std::int64_t id, std::size_t limit) = 0;
  virtual std::optional<Entry> FindByFbId(std::string_view fbId) = 0;
  virtual std::optional<Entry> FindById(std::int64_t id) = 0;
};

}  // namespace server
