#include "server/store/database.hpp"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "server/store/sqlite_statement.hpp"

namespace server {
namespace {

// Schema steps; step i brings the file to user_version i + 1.
const std::vector<const char*>& Migrations() {
  static const std::vector<const char*> steps = {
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
  };
  return steps;
}

}  // namespace

Database::Database() = default;

Database::~Database() { Close(); }

void Database::Open(const std::filesystem::path& file) {
  if (db_) throw std::logic_error("Database::Open called twice");
  // The file holds password hashes: made owner-only before SQLite creates it (its -wal and -shm
  // files take the same mode).
  if (const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600); fd >= 0) ::close(fd);
  if (sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                      nullptr) != SQLITE_OK) {
    std::string message = db_ ? sqlite3_errmsg(db_) : "out of memory";
    sqlite3_close(db_);
    db_ = nullptr;
    throw std::runtime_error("Cannot open the database " + file.string() + ": " + message);
  }
  try {
    sqlite3_busy_timeout(db_, 5000);
    SqliteStatement::Exec(db_, "PRAGMA journal_mode=WAL");
    SqliteStatement::Exec(db_, "PRAGMA synchronous=FULL");
    SqliteStatement::Exec(db_, "PRAGMA foreign_keys=ON");
    int version = SchemaVersion();
    const auto& steps = Migrations();
    if (version > static_cast<int>(steps.size())) {
      throw std::runtime_error("the database was made by a newer server (schema " + std::to_string(version) + ")");
    }
    for (; version < static_cast<int>(steps.size()); ++version) {
      SqliteStatement::Exec(db_, "BEGIN IMMEDIATE");
      try {
        SqliteStatement::Exec(db_, steps[static_cast<std::size_t>(version)]);
        SqliteStatement::Exec(db_, ("PRAGMA user_version=" + std::to_string(version + 1)).c_str());
        SqliteStatement::Exec(db_, "COMMIT");
      } catch (...) {
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
      }
    }
  } catch (const std::exception& e) {
    sqlite3_close(db_);
    db_ = nullptr;
    throw std::runtime_error("Cannot prepare the database " + file.string() + ": " + e.what());
  }
  thread_ = std::make_unique<asio::thread_pool>(1);
}

void Database::Close() {
  if (thread_) {
    thread_->join();
    thread_.reset();
  }
  if (db_) {
    sqlite3_close(db_);
    db_ = nullptr;
  }
}

int Database::SchemaVersion() {
  SqliteStatement st(db_, "PRAGMA user_version");
  return st.Step() ? static_cast<int>(st.Int64(0)) : 0;
}

}  // namespace server
