#include "server/store/database.hpp"

#include <stdexcept>
#include <string>

#include "server/store/pg_store.hpp"
#include "server/store/sqlite_store.hpp"

namespace server {
namespace {

// Connections (and threads) to a PostgreSQL database: enough for the sign-ins and friend lists of
// a busy server to overlap, few enough for many servers on one database.
constexpr int kPgConnections = 4;

}  // namespace

Database::Database() = default;

Database::~Database() { Close(); }

void Database::Open(const StoreLocation& where) {
  if (!stores_.empty()) throw std::logic_error("Database::Open called twice");
  if (!where.IsPostgres()) {
    stores_.push_back(std::make_unique<SqliteStore>(where.File()));
  } else {
    try {
      for (int i = 0; i < kPgConnections; ++i) stores_.push_back(std::make_unique<PgStore>(where.Url(), i == 0));
    } catch (const std::exception& e) {
      stores_.clear();
      throw std::runtime_error("Cannot open " + where.Describe() + ": " + e.what());
    }
  }
  for (const auto& s : stores_) free_.push_back(s.get());
  threads_ = std::make_unique<asio::thread_pool>(stores_.size());
}

void Database::Close() {
  if (threads_) {
    threads_->join();
    threads_.reset();
  }
  std::lock_guard lock(freeMutex_);
  free_.clear();
  stores_.clear();
}

Store* Database::Take() {
  std::unique_lock lock(freeMutex_);
  if (stores_.empty()) throw std::logic_error("the database is not open");
  // A database thread always finds one free (there are as many as threads); RunNow may wait.
  freeChanged_.wait(lock, [this] { return !free_.empty(); });
  Store* store = free_.back();
  free_.pop_back();
  return store;
}

void Database::Give(Store* store) {
  {
    std::lock_guard lock(freeMutex_);
    free_.push_back(store);
  }
  freeChanged_.notify_one();
}

int Database::SchemaVersion() {
  return RunNow([](Store& s) { return s.SchemaVersion(); });
}

}  // namespace server
