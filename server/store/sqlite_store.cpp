/*
 * Opens the database file, prepares the connection and shares it among the account, friend, horse
 * and ledger sections. The constructor finishes the schema work before those sections receive the
 * pointer.
 */
#include "server/store/sqlite_store.hpp"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <stdexcept>
#include <string>

#include "server/store/schema_migrations.hpp"
#include "server/store/sqlite_statement.hpp"

namespace server {

// db_ is declared ahead of the sections and so is initialised first; moving it below them would
// hand them an unset pointer.
SqliteStore::SqliteStore(const std::filesystem::path& file)
    : db_(OpenFile(file)), accounts_(db_), friends_(db_), horses_(db_), ledger_(db_) {}

SqliteStore::~SqliteStore() { sqlite3_close(db_); }

int SqliteStore::SchemaVersion() { return SchemaMigrations::Version(db_); }

sqlite3* SqliteStore::OpenFile(const std::filesystem::path& file) {
  // The file holds password hashes: made owner-only before SQLite creates it (its -wal and -shm
  // files take the same mode).
  if (const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600); fd >= 0) ::close(fd);
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX, nullptr) !=
      SQLITE_OK) {
    std::string message = db ? sqlite3_errmsg(db) : "out of memory";
    // A failed open can still leave a handle, which needs closing; closing null does nothing.
    sqlite3_close(db);
    throw std::runtime_error("Cannot open the database " + file.string() + ": " + message);
  }
  try {
    // Set first, so the statements below wait up to 5 seconds for a lock.
    sqlite3_busy_timeout(db, 5000);
    SqliteStatement::Exec(db, "PRAGMA journal_mode=WAL");
    SqliteStatement::Exec(db, "PRAGMA synchronous=FULL");
    // SQLite keeps this setting per connection, so it is repeated at each open.
    SqliteStatement::Exec(db, "PRAGMA foreign_keys=ON");
    SchemaMigrations::Apply(db, SchemaMigrations::Steps());
  } catch (const std::exception& e) {
    sqlite3_close(db);
    throw std::runtime_error("Cannot prepare the database " + file.string() + ": " + e.what());
  }
  return db;
}

}  // namespace server
