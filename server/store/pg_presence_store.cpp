#include "server/store/pg_presence_store.hpp"

#include <string>

#include "server/store/pg_connection.hpp"

namespace server {
namespace {

// A server is alive while its last heartbeat is younger than this (the database's clock, so the
// servers' clocks need not agree).
const std::string kAlive =
    "beat_at >= clock_timestamp() - make_interval(secs => " + std::to_string(PresenceStore::DeadAfterSeconds) + ")";

// The SQL of the channel's name (identifier-safe: letters and hex digits).
constexpr const char* kChannel = "('gallopra_' || left(md5(coalesce(current_schema(), '')), 16))";

// Deletes the presence rows of the servers that `dead` (a CTE of server ids) names and sends a
// sign-out notice for each: "o <server> <account> 0".
std::string SignOutNotices(const std::string& dead) {
  return "WITH " + dead +
         ", gone AS (DELETE FROM presence p USING dead d WHERE p.server_id = d.server_id "
         "RETURNING p.account_id, p.server_id) "
         "SELECT count(pg_notify(" +
         kChannel + ", 'o ' || server_id || ' ' || account_id || ' 0')) FROM gone";
}

}  // namespace

bool PgPresenceStore::Claim(std::int64_t account, std::string_view server, std::int64_t claim) {
  // The row is taken over when it is this server's own or its server is not alive; the row
  // lock of ON CONFLICT makes a second server's claim of the account wait for the first.
  const auto r = db_.Exec(
      "INSERT INTO presence (account_id, server_id, claim) VALUES ($1, $2, $3) "
      "ON CONFLICT (account_id) DO UPDATE SET server_id = EXCLUDED.server_id, claim = EXCLUDED.claim "
      "WHERE presence.server_id = EXCLUDED.server_id OR NOT EXISTS "
      "(SELECT 1 FROM servers s WHERE s.server_id = presence.server_id AND s." +
          kAlive + ") RETURNING 1",
      {account, server, claim});
  return r.Rows() == 1;
}

void PgPresenceStore::Release(std::int64_t account, std::string_view server, std::int64_t claim) {
  db_.Exec("DELETE FROM presence WHERE account_id = $1 AND server_id = $2 AND claim = $3", {account, server, claim});
}

std::vector<std::int64_t> PgPresenceStore::OnlineAmong(const std::vector<std::int64_t>& accounts) {
  std::vector<std::int64_t> online;
  if (accounts.empty()) return online;
  std::string list = "{";
  for (std::size_t i = 0; i < accounts.size(); ++i) list += (i ? "," : "") + std::to_string(accounts[i]);
  list += "}";
  const auto r = db_.Exec(
      "SELECT p.account_id FROM presence p JOIN servers s ON s.server_id = p.server_id "
      "WHERE p.account_id = ANY($1::text::bigint[]) AND s." +
          kAlive,
      {std::string_view(list)});
  for (int i = 0; i < r.Rows(); ++i) online.push_back(r.Int64(i, 0));
  return online;
}

void PgPresenceStore::Publish(const StoreNotice& notice) {
  const std::string text = notice.Text();
  db_.Exec(std::string("SELECT pg_notify(") + kChannel + ", $1)", {std::string_view(text)});
}

std::optional<std::int64_t> PgPresenceStore::KeepNote(std::int64_t to, const RelayedNote& note) {
  if (!PgConnection::CanHold(note.body) || !PgConnection::CanHold(note.value)) return std::nullopt;
  const auto r = db_.Exec(
      "INSERT INTO relayed_notes (to_id, from_id, code, body, value, created_at) "
      "SELECT $1, $2, $3, $4, $5, clock_timestamp() "
      "WHERE (SELECT count(*) FROM relayed_notes WHERE to_id = $1) < $6 RETURNING id",
      {to, note.from, static_cast<std::int64_t>(note.code), std::string_view(note.body), std::string_view(note.value),
       static_cast<std::int64_t>(NotesPerAccount)});
  if (r.Rows() == 0) return std::nullopt;
  return r.Int64(0, 0);
}

std::optional<PresenceStore::RelayedNote> PgPresenceStore::FindNote(std::int64_t id, std::int64_t to) {
  const auto r =
      db_.Exec("SELECT from_id, code, body, value FROM relayed_notes WHERE id = $1 AND to_id = $2", {id, to});
  if (r.Rows() == 0) return std::nullopt;
  return RelayedNote{r.Int64(0, 0), static_cast<int>(r.Int64(0, 1)), r.Text(0, 2), r.Text(0, 3)};
}

std::string PgPresenceStore::Channel(PgConnection& db) { return db.Exec(std::string("SELECT ") + kChannel).Text(0, 0); }

bool PgPresenceStore::Beat(PgConnection& db, std::string_view server, std::string_view address) {
  const auto r = db.Exec(
      "INSERT INTO servers (server_id, address, beat_at) VALUES ($1, $2, clock_timestamp()) "
      "ON CONFLICT (server_id) DO UPDATE SET beat_at = clock_timestamp(), address = EXCLUDED.address "
      "RETURNING xmax = 0",
      {server, address});
  return r.Rows() == 1 && r.Text(0, 0) == "t";
}

std::int64_t PgPresenceStore::ReapDead(PgConnection& db, std::string_view self) {
  // The servers gone, and the presence rows of servers that have no row at all. Whichever server
  // deletes a row first sends its notice; the others find nothing.
  PgConnection::Transaction tx(db);
  db.Exec("DELETE FROM servers WHERE server_id <> $1 AND NOT (" + kAlive + ")", {self});
  const auto r = db.Exec(SignOutNotices("dead AS (SELECT DISTINCT p.server_id FROM presence p WHERE p.server_id <> $1 "
                                        "AND NOT EXISTS (SELECT 1 FROM servers s WHERE s.server_id = p.server_id))"),
                         {self});
  db.Exec("DELETE FROM relayed_notes WHERE created_at < clock_timestamp() - make_interval(secs => $1)",
          {static_cast<std::int64_t>(NoteKeepSeconds)});
  tx.Commit();
  return r.Int64(0, 0);
}

void PgPresenceStore::Leave(PgConnection& db, std::string_view server) {
  PgConnection::Transaction tx(db);
  db.Exec("DELETE FROM servers WHERE server_id = $1", {server});
  db.Exec(SignOutNotices("dead AS (SELECT $1::text AS server_id)"), {server});
  tx.Commit();
}

}  // namespace server
