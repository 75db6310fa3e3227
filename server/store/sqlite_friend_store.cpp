/*
 * Keeps friendships and friend requests in SQLite and joins them to accounts for display. A
 * friendship is one row with the smaller id first, while a request keeps its direction. Methods
 * that check limits and then write hold one SqliteTransaction over both, so the counts still hold
 * at the insert. A return before Commit() undoes the transaction. The small helpers open no
 * transaction and work within the caller's.
 */
#include "server/store/sqlite_friend_store.hpp"

#include <sqlite3.h>

#include <chrono>
#include <string>
#include <utility>

#include "server/store/sqlite_statement.hpp"
#include "server/store/sqlite_transaction.hpp"

namespace server {
namespace {

std::int64_t Now() {
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

// The SQL must yield one number and take the id as ?1.
std::int64_t Count(sqlite3* db, const char* sql, std::int64_t id) {
  SqliteStatement st(db, sql);
  st.Bind(1, id);
  return st.Step() ? st.Int64(0) : 0;
}

// A player may stand in either column, so both sides are counted. With rows (3, 7) and (7, 9),
// player 7 has 1 + 1 = 2 friends.
std::int64_t FriendCount(sqlite3* db, std::int64_t id) {
  return Count(db,
               "SELECT (SELECT COUNT(*) FROM friendships WHERE low_id = ?1) + "
               "(SELECT COUNT(*) FROM friendships WHERE high_id = ?1)",
               id);
}

// Both players need a free place before the new row: with maxFriends 50, a count of 49 passes and
// 50 does not.
bool HasRoomForFriend(sqlite3* db, std::int64_t a, std::int64_t b, const FriendStore::Limits& limits) {
  const auto max = static_cast<std::int64_t>(limits.maxFriends);
  return FriendCount(db, a) < max && FriendCount(db, b) < max;
}

// Sorts the pair, so 9 and 4 are stored as (4, 9) whichever way they are passed. AreFriends and
// Remove sort the same way and would miss the row otherwise. OR IGNORE turns a uniqueness conflict
// into no insert instead of an exception.
void InsertFriendship(sqlite3* db, std::int64_t a, std::int64_t b) {
  SqliteStatement st(db, "INSERT OR IGNORE INTO friendships (low_id, high_id, created_at) VALUES (?1, ?2, ?3)");
  st.Bind(1, std::min(a, b)).Bind(2, std::max(a, b)).Bind(3, Now());
  st.Run();
}

// Clears both directions, since a new friendship settles a request whoever sent it.
void DeleteRequestsBetween(sqlite3* db, std::int64_t a, std::int64_t b) {
  SqliteStatement st(
      db, "DELETE FROM friend_requests WHERE (from_id = ?1 AND to_id = ?2) OR (from_id = ?2 AND to_id = ?1)");
  st.Bind(1, a).Bind(2, b);
  st.Run();
}

// Relies on the column order id, display_name, fb_id, which the SELECTs feeding it must keep. An
// account without an fb_id gives an empty string.
FriendStore::Entry RowToEntry(const SqliteStatement& st) {
  return {st.Int64(0), st.Text(1), st.IsNull(2) ? std::string() : st.Text(2)};
}

// Expects SQL with the account id as ?1 and the row limit as ?2; no match gives an empty vector.
std::vector<FriendStore::Entry> List(sqlite3* db, const char* sql, std::int64_t id, std::size_t limit) {
  SqliteStatement st(db, sql);
  st.Bind(1, id).Bind(2, static_cast<std::int64_t>(limit));
  std::vector<FriendStore::Entry> out;
  while (st.Step()) out.push_back(RowToEntry(st));
  return out;
}

}  // namespace

bool SqliteFriendStore::AreFriends(std::int64_t a, std::int64_t b) {
  SqliteStatement st(db_, "SELECT 1 FROM friendships WHERE low_id = ?1 AND high_id = ?2");
  st.Bind(1, std::min(a, b)).Bind(2, std::max(a, b));
  return st.Step();
}

// Looks in one direction; a caller that cares about either must ask twice, as AddRequest does.
bool SqliteFriendStore::RequestOpen(std::int64_t from, std::int64_t to) {
  SqliteStatement st(db_, "SELECT 1 FROM friend_requests WHERE from_id = ?1 AND to_id = ?2");
  st.Bind(1, from).Bind(2, to);
  return st.Step();
}

// Refusals are tested in a fixed order, so existing friends get AlreadyFriends even when a limit
// is also reached.
FriendStore::RequestResult SqliteFriendStore::AddRequest(std::int64_t from, std::int64_t to, const Limits& limits) {
  // Takes the write lock before the checks: another connection cannot add a request or friendship
  // between the counts and the insert.
  SqliteTransaction tx(db_);
  if (AreFriends(from, to)) return RequestResult::AlreadyFriends;
  // A request the other way also blocks this one, so two players do not hold crossing requests;
  // the second has to accept instead.
  if (RequestOpen(from, to) || RequestOpen(to, from)) return RequestResult::RequestOpen;
  // The counts exclude the new request, hence >=: with maxOpenRequests 20, the twentieth is stored
  // at a count of 19 and the next is refused. Room for the friendship is tested here too, though
  // no friendship is made yet.
  if (Count(db_, "SELECT COUNT(*) FROM friend_requests WHERE from_id = ?1", from) >=
          static_cast<std::int64_t>(limits.maxOpenRequests) ||
      Count(db_, "SELECT COUNT(*) FROM friend_requests WHERE to_id = ?1", to) >=
          static_cast<std::int64_t>(limits.maxAskedOf) ||
      !HasRoomForFriend(db_, from, to, limits)) {
    return RequestResult::TooMany;
  }
  SqliteStatement st(db_, "INSERT INTO friend_requests (from_id, to_id, created_at) VALUES (?1, ?2, ?3)");
  st.Bind(1, from).Bind(2, to).Bind(3, Now());
  st.Run();
  tx.Commit();
  return RequestResult::Stored;
}

// Here `from` is the player who asked and `to` the one who accepts. On TooMany the request stays
// open and can be accepted later.
FriendStore::AcceptResult SqliteFriendStore::Accept(std::int64_t from, std::int64_t to, const Limits& limits) {
  SqliteTransaction tx(db_);
  if (!RequestOpen(from, to)) return AcceptResult::NoRequest;
  // Room is tested again because either player may have gained friends since the request. A pair
  // already friends skips the test, as no friendship is added, and goes on to have its leftover
  // request deleted.
  if (!AreFriends(from, to) && !HasRoomForFriend(db_, from, to, limits)) return AcceptResult::TooMany;
  InsertFriendship(db_, from, to);
  DeleteRequestsBetween(db_, from, to);
  tx.Commit();
  return AcceptResult::Accepted;
}

// Makes a friendship without needing a request. False covers the same id twice, an existing
// friendship and a full list alike.
bool SqliteFriendStore::Befriend(std::int64_t a, std::int64_t b, const Limits& limits) {
  if (a == b) return false;
  SqliteTransaction tx(db_);
  if (AreFriends(a, b) || !HasRoomForFriend(db_, a, b, limits)) return false;
  InsertFriendship(db_, a, b);
  DeleteRequestsBetween(db_, a, b);
  tx.Commit();
  return true;
}

bool SqliteFriendStore::Decline(std::int64_t from, std::int64_t to) {
  SqliteStatement st(db_, "DELETE FROM friend_requests WHERE from_id = ?1 AND to_id = ?2");
  st.Bind(1, from).Bind(2, to);
  st.Run();
  // sqlite3_changes reports the latest write on the connection, so no other write may come
  // between. It is 0 when there was no such request.
  return sqlite3_changes(db_) == 1;
}

bool SqliteFriendStore::Remove(std::int64_t a, std::int64_t b) {
  SqliteStatement st(db_, "DELETE FROM friendships WHERE low_id = ?1 AND high_id = ?2");
  st.Bind(1, std::min(a, b)).Bind(2, std::max(a, b));
  st.Run();
  return sqlite3_changes(db_) == 1;
}

// The join picks the other side of each pair: for id 7, row (3, 7) yields account 3 and row (7, 9)
// yields account 9. Beyond the limit, the highest ids are left out.
std::vector<FriendStore::Entry> SqliteFriendStore::FriendsOf(std::int64_t id, std::size_t limit) {
  return List(db_,
              "SELECT a.id, a.display_name, a.fb_id FROM accounts a JOIN friendships f "
              "ON (f.low_id = ?1 AND a.id = f.high_id) OR (f.high_id = ?1 AND a.id = f.low_id) "
              "ORDER BY a.id LIMIT ?2",
              id, limit);
}

std::vector<FriendStore::Entry> SqliteFriendStore::RequestsTo(std::int64_t id, std::size_t limit) {
  return List(db_,
              "SELECT a.id, a.display_name, a.fb_id FROM accounts a JOIN friend_requests r "
              "ON r.to_id = ?1 AND a.id = r.from_id ORDER BY a.id LIMIT ?2",
              id, limit);
}

std::vector<FriendStore::Entry> SqliteFriendStore::RequestsFrom(std::int64_t id, std::size_t limit) {
  return List(db_,
              "SELECT a.id, a.display_name, a.fb_id FROM accounts a JOIN friend_requests r "
              "ON r.from_id = ?1 AND a.id = r.to_id ORDER BY a.id LIMIT ?2",
              id, limit);
}

// Accounts whose fb_id is NULL cannot match, as SQL equality with NULL is not true.
std::optional<FriendStore::Entry> SqliteFriendStore::FindByFbId(std::string_view fbId) {
  SqliteStatement st(db_, "SELECT id, display_name, fb_id FROM accounts WHERE fb_id = ?1");
  st.Bind(1, fbId);
  if (!st.Step()) return std::nullopt;
  return RowToEntry(st);
}

std::optional<FriendStore::Entry> SqliteFriendStore::FindById(std::int64_t id) {
  SqliteStatement st(db_, "SELECT id, display_name, fb_id FROM accounts WHERE id = ?1");
  st.Bind(1, id);
  if (!st.Step()) return std::nullopt;
  return RowToEntry(st);
}

}  // namespace server
