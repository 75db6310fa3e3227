#include "server/store/database.hpp"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <stdexcept>
#include <string>

#include "server/store/schema_migrations.hpp"
#include "server/store/sqlite_statement.hpp"

namespace server {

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
    SchemaMigrations::Apply(db_, SchemaMigrations::Steps());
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

int Database::SchemaVersion() { return SchemaMigrations::Version(db_); }

}  // namespace server
