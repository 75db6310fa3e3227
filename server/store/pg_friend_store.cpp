/*
 * Keeps friendships and friend requests in PostgreSQL. The changes that check limits share one
 * path: open a transaction, lock both account rows, run the checks as separate statements, write,
 * commit. A return before Commit rolls back and frees the locks. A friendship is one row with the
 * smaller account id first, while a request is a row with a direction. Lookups and plain deletions
 * are single statements without those locks.
 */
#include "server/store/pg_friend_store.hpp"

#include <algorithm>
#include <chrono>
#include <string>

#include "server/store/pg_connection.hpp"

namespace server {
namespace {

std::int64_t Now() {
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

// Locks both accounts' rows until the transaction ends; the friendships and requests of either
// change only under these locks. A missing account is left for the write's foreign key to refuse.
void LockAccounts(PgConnection& db, std::int64_t a, std::int64_t b) {
  // NO KEY UPDATE conflicts with itself, which makes a second change to either account wait, but
  // not with the key share lock that foreign key checks take. The checks must come in later
  // statements: at PostgreSQL's default isolation level each of those sees what was committed
  // while this one waited.
  db.Exec("SELECT id FROM accounts WHERE id = $1 OR id = $2 ORDER BY id FOR NO KEY UPDATE", {a, b});
}

// The query must take the account id as $1 and give its number in the first column.
std::int64_t Count(PgConnection& db, const char* sql, std::int64_t id) {
  const auto r = db.Exec(sql, {id});
  return r.Rows() > 0 ? r.Int64(0, 0) : 0;
}

// An account can stand on either side of a friendship row, depending on the other's id, so both
// sides are counted and added.
std::int64_t FriendCount(PgConnection& db, std::int64_t id) {
  return Count(db,
               "SELECT (SELECT count(*) FROM friendships WHERE low_id = $1) + "
               "(SELECT count(*) FROM friendships WHERE high_id = $1)",
               id);
}

bool HasRoomForFriend(PgConnection& db, std::int64_t a, std::int64_t b, const FriendStore::Limits& limits) {
  const auto max = static_cast<std::int64_t>(limits.maxFriends);
  // Strictly below, because one more friendship is about to be added: with a maximum of 150, an
  // account with 149 friends passes and one with 150 does not.
  return FriendCount(db, a) < max && FriendCount(db, b) < max;
}

// Ordering the ids gives a pair one row whichever way it is named: (9, 4) and (4, 9) both become
// low 4, high 9. A pair already stored is left as it is, which Accept relies on.
void InsertFriendship(PgConnection& db, std::int64_t a, std::int64_t b) {
  db.Exec("INSERT INTO friendships (low_id, high_id, created_at) VALUES ($1, $2, $3) ON CONFLICT DO NOTHING",
          {std::min(a, b), std::max(a, b), Now()});
}

void DeleteRequestsBetween(PgConnection& db, std::int64_t a, std::int64_t b) {
  db.Exec("DELETE FROM friend_requests WHERE (from_id = $1 AND to_id = $2) OR (from_id = $2 AND to_id = $1)", {a, b});
}

// Expects the columns id, display_name, fb_id in this order, as the queries in FriendsOf,
// RequestsTo, RequestsFrom, FindByFbId and FindById select them.
FriendStore::Entry RowToEntry(const PgResult& r, int row) {
  return {r.Int64(row, 0), r.Text(row, 1), r.IsNull(row, 2) ? std::string() : r.Text(row, 2)};
}

std::vector<FriendStore::Entry> List(PgConnection& db, const char* sql, std::int64_t id, std::size_t limit) {
  // Without the cap a huge limit would turn negative in the cast, and PostgreSQL refuses a
  // negative LIMIT.
  const auto r = db.Exec(sql, {id, static_cast<std::int64_t>(std::min<std::size_t>(limit, INT64_MAX))});
  std::vector<FriendStore::Entry> out;
  out.reserve(static_cast<std::size_t>(r.Rows()));
  for (int row = 0; row < r.Rows(); ++row) out.push_back(RowToEntry(r, row));
  return out;
}

std::optional<FriendStore::Entry> OneEntry(const PgResult& r) {
  if (r.Rows() == 0) return std::nullopt;
  return RowToEntry(r, 0);
}

}  // namespace

bool PgFriendStore::AreFriends(std::int64_t a, std::int64_t b) {
  return db_.Exec("SELECT 1 FROM friendships WHERE low_id = $1 AND high_id = $2", {std::min(a, b), std::max(a, b)})
             .Rows() > 0;
}

bool PgFriendStore::RequestOpen(std::int64_t from, std::int64_t to) {
  return db_.Exec("SELECT 1 FROM friend_requests WHERE from_id = $1 AND to_id = $2", {from, to}).Rows() > 0;
}

FriendStore::RequestResult PgFriendStore::AddRequest(std::int64_t from, std::int64_t to, const Limits& limits) {
  PgConnection::Transaction tx(db_);
  LockAccounts(db_, from, to);
  if (AreFriends(from, to)) return RequestResult::AlreadyFriends;
  if (RequestOpen(from, to) || RequestOpen(to, from)) return RequestResult::RequestOpen;
  // Each count is taken before the insert, so reaching the limit already refuses: with
  // maxOpenRequests at 50, the 50th request is stored and the 51st is not. Room for a friend is
  // checked here and again in Accept, as either list can fill up in between.
  if (Count(db_, "SELECT count(*) FROM friend_requests WHERE from_id = $1", from) >=
          static_cast<std::int64_t>(limits.maxOpenRequests) ||
      Count(db_, "SELECT count(*) FROM friend_requests WHERE to_id = $1", to) >=
          static_cast<std::int64_t>(limits.maxAskedOf) ||
      !HasRoomForFriend(db_, from, to, limits)) {
    return RequestResult::TooMany;
  }
  db_.Exec("INSERT INTO friend_requests (from_id, to_id, created_at) VALUES ($1, $2, $3)", {from, to, Now()});
  tx.Commit();
  return RequestResult::Stored;
}

FriendStore::AcceptResult PgFriendStore::Accept(std::int64_t from, std::int64_t to, const Limits& limits) {
  PgConnection::Transaction tx(db_);
  LockAccounts(db_, from, to);
  if (!RequestOpen(from, to)) return AcceptResult::NoRequest;
  // A pair that is already friends skips the room check, since no friendship is added; the insert
  // then does nothing and the leftover request is cleared. On TooMany the request stays open.
  if (!AreFriends(from, to) && !HasRoomForFriend(db_, from, to, limits)) return AcceptResult::TooMany;
  InsertFriendship(db_, from, to);
  DeleteRequestsBetween(db_, from, to);
  tx.Commit();
  return AcceptResult::Accepted;
}

bool PgFriendStore::Befriend(std::int64_t a, std::int64_t b, const Limits& limits) {
  // An account cannot be its own friend; this is settled before any transaction starts.
  if (a == b) return false;
  PgConnection::Transaction tx(db_);
  LockAccounts(db_, a, b);
  if (AreFriends(a, b) || !HasRoomForFriend(db_, a, b, limits)) return false;
  InsertFriendship(db_, a, b);
  // Clears a request open in either direction, which the new friendship has made pointless.
  DeleteRequestsBetween(db_, a, b);
  tx.Commit();
  return true;
}

// Needs no account locks: it only takes a row away, so it cannot push a count past its limit.
bool PgFriendStore::Decline(std::int64_t from, std::int64_t to) {
  return db_.Exec("DELETE FROM friend_requests WHERE from_id = $1 AND to_id = $2", {from, to}).Changed() == 1;
}

bool PgFriendStore::Remove(std::int64_t a, std::int64_t b) {
  return db_.Exec("DELETE FROM friendships WHERE low_id = $1 AND high_id = $2", {std::min(a, b), std::max(a, b)})
             .Changed() == 1;
}

// The join picks the account on the other side of each friendship, whichever side `id` is on.
std::vector<FriendStore::Entry> PgFriendStore::FriendsOf(std::int64_t id, std::size_t limit) {
  return List(db_,
              "SELECT a.id, a.display_name, a.fb_id FROM accounts a JOIN friendships f "
              "ON (f.low_id = $1 AND a.id = f.high_id) OR (f.high_id = $1 AND a.id = f.low_id) "
              "ORDER BY a.id LIMIT $2",
              id, limit);
}

// Lists the accounts that asked `id`; RequestsFrom joins the other way and lists those `id` has
// asked.
std::vector<FriendStore::Entry> PgFriendStore::RequestsTo(std::int64_t id, std::size_t limit) {
  return List(db_,
              "SELECT a.id, a.display_name, a.fb_id FROM accounts a JOIN friend_requests r "
              "ON r.to_id = $1 AND a.id = r.from_id ORDER BY a.id LIMIT $2",
              id, limit);
}

std::vector<FriendStore::Entry> PgFriendStore::RequestsFrom(std::int64_t id, std::size_t limit) {
  return List(db_,
              "SELECT a.id, a.display_name, a.fb_id FROM accounts a JOIN friend_requests r "
              "ON r.from_id = $1 AND a.id = r.to_id ORDER BY a.id LIMIT $2",
              id, limit);
}

std::optional<FriendStore::Entry> PgFriendStore::FindByFbId(std::string_view fbId) {
  // Text PostgreSQL would refuse is answered as not found instead of raising an error.
  if (!PgConnection::CanHold(fbId)) return std::nullopt;
  return OneEntry(db_.Exec("SELECT id, display_name, fb_id FROM accounts WHERE fb_id = $1", {fbId}));
}

std::optional<FriendStore::Entry> PgFriendStore::FindById(std::int64_t id) {
  return OneEntry(db_.Exec("SELECT id, display_name, fb_id FROM accounts WHERE id = $1", {id}));
}

}  // namespace server
