#include "server/store/schema_migrations.hpp"

#include <sqlite3.h>

#include <array>
#include <stdexcept>
#include <string>

#include "server/store/sqlite_statement.hpp"

namespace server {
namespace {

constexpr std::array<const char*, 4> kSteps = {
    // 1: accounts. user_name is unique without regard to ASCII case, so "Bob" and "bob" cannot
    // both exist; fb_id is unique among linked accounts (NULL for the others).
    R"sql(
      CREATE TABLE accounts (
        id            INTEGER PRIMARY KEY,
        user_name     TEXT NOT NULL UNIQUE COLLATE NOCASE,
        display_name  TEXT NOT NULL,
        kind          INTEGER NOT NULL CHECK (kind IN (1, 2, 3)),
        fb_id         TEXT UNIQUE,
        password_hash TEXT NOT NULL,
        cash          INTEGER NOT NULL CHECK (cash >= 0),
        created_at    INTEGER NOT NULL
      );
    )sql",
    // 2: friends. A friendship is one row with the smaller account id first; a request is one row
    // from the asking account to the asked one, until it is answered.
    R"sql(
      CREATE TABLE friendships (
        low_id     INTEGER NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
        high_id    INTEGER NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
        created_at INTEGER NOT NULL,
        PRIMARY KEY (low_id, high_id),
        CHECK (low_id < high_id)
      ) WITHOUT ROWID;
      CREATE INDEX friendships_by_high ON friendships (high_id);
      CREATE TABLE friend_requests (
        from_id    INTEGER NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
        to_id      INTEGER NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
        created_at INTEGER NOT NULL,
        PRIMARY KEY (from_id, to_id),
        CHECK (from_id <> to_id)
      ) WITHOUT ROWID;
      CREATE INDEX friend_requests_by_to ON friend_requests (to_id);
    )sql",
    // 3: the catalogue horses an account has bought (the free horse 0 is everyone's).
    R"sql(
      CREATE TABLE owned_horses (
        account_id INTEGER NOT NULL REFERENCES accounts (id) ON DELETE CASCADE,
        horse      INTEGER NOT NULL CHECK (horse BETWEEN 1 AND 8),
        bought_at  INTEGER NOT NULL,
        PRIMARY KEY (account_id, horse)
      ) WITHOUT ROWID;
    )sql",
    // 4: the purse ledger beside each account's purse: what the server has explained and not yet
    // credited, the day of the last daily reward and the window of rewarded videos. An account
    // without a row has all of them at 0 (its reward of today is still due).
    R"sql(
      CREATE TABLE purse_ledger (
        account_id         INTEGER PRIMARY KEY REFERENCES accounts (id) ON DELETE CASCADE,
        allowance          INTEGER NOT NULL DEFAULT 0 CHECK (allowance >= 0),
        last_reward_day    INTEGER NOT NULL DEFAULT 0,
        video_window_start INTEGER NOT NULL DEFAULT 0,
        videos_in_window   INTEGER NOT NULL DEFAULT 0 CHECK (videos_in_window >= 0)
      );
    )sql",
};

}  // namespace

std::span<const char* const> SchemaMigrations::Steps() { return kSteps; }

int SchemaMigrations::Version(sqlite3* db) {
  SqliteStatement st(db, "PRAGMA user_version");
  return st.Step() ? static_cast<int>(st.Int64(0)) : 0;
}

int SchemaMigrations::Apply(sqlite3* db, std::span<const char* const> steps) {
  const int before = Version(db);
  if (before > static_cast<int>(steps.size())) {
    throw std::runtime_error("the database was made by a newer server (schema " + std::to_string(before) +
                             ", this server knows " + std::to_string(steps.size()) + ")");
  }
  for (int version = before; version < static_cast<int>(steps.size()); ++version) {
    SqliteStatement::Exec(db, "BEGIN IMMEDIATE");
    try {
      SqliteStatement::Exec(db, steps[static_cast<std::size_t>(version)]);
      SqliteStatement::Exec(db, ("PRAGMA user_version=" + std::to_string(version + 1)).c_str());
      SqliteStatement::Exec(db, "COMMIT");
    } catch (const std::exception& e) {
      sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
      throw std::runtime_error("schema step " + std::to_string(version + 1) + " failed: " + e.what());
    }
  }
  return before;
}

}  // namespace server
