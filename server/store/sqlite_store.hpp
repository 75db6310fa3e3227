#pragma once
#include <filesystem>

#include "server/store/sqlite_account_store.hpp"
#include "server/store/sqlite_friend_store.hpp"
#include "server/store/sqlite_horse_store.hpp"
#include "server/store/sqlite_ledger_store.hpp"
#include "server/store/store.hpp"

struct sqlite3;

namespace server {

// The server's SQLite file (WAL journal, synchronous=FULL: a write that returned survives a crash
// or SIGKILL of the server), brought up to date by the numbered steps of schema_migrations.cpp
// when it opens. The embedded default: one server, nothing else to run.
class SqliteStore final : public Store {
 public:
  // Opens or creates the file (owner-only) and brings the schema up to date. Throws
  // std::runtime_error.
  explicit SqliteStore(const std::filesystem::path& file);
  ~SqliteStore() override;
  SqliteStore(const SqliteStore&) = delete;
  SqliteStore& operator=(const SqliteStore&) = delete;

  AccountStore& Accounts() override { return accounts_; }
  FriendStore& Friends() override { return friends_; }
  HorseStore& Horses() override { return horses_; }
  LedgerStore& Ledger() override { return ledger_; }
  PresenceStore& Presence() override { return presence_; }
  bool Shared() const override { return false; }
  int SchemaVersion() override;
  // The connection every section writes through.
  sqlite3* Connection() const { return db_; }

 private:
  static sqlite3* OpenFile(const std::filesystem::path& file);

  sqlite3* db_;
  SqliteAccountStore accounts_;
  SqliteFriendStore friends_;
  SqliteHorseStore horses_;
  SqliteLedgerStore ledger_;
  LocalPresenceStore presence_;
};

}  // namespace server
