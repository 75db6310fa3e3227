#pragma once
#include <asio/awaitable.hpp>
#include <asio/thread_pool.hpp>
#include <filesystem>
#include <memory>

#include "server/run_on.hpp"

struct sqlite3;

namespace server {

// The server's SQLite database (WAL journal, synchronous=FULL: a write that Run() reported done
// survives a crash or SIGKILL of the server). All access goes through one dedicated thread, so
// statements never run on the thread that serves sockets and never race each other.
//
// The schema grows by numbered migrations (schema_migrations.cpp), applied when the file opens.
class Database {
 public:
  Database();
  ~Database();
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;

  // Opens or creates the file and brings the schema up to date. Throws std::runtime_error.
  void Open(const std::filesystem::path& file);
  // Finishes queued work and closes the file.
  void Close();

  // Runs f(sqlite3*) on the database thread; the coroutine resumes on its own executor.
  template <class F>
  auto Run(F f) {
    return RunOn(thread_->get_executor(), [this, f = std::move(f)]() mutable { return f(db_); });
  }
  // For start-up, tests and tools: runs f on the calling thread while nothing else uses the file.
  template <class F>
  auto RunNow(F f) {
    return f(db_);
  }

  int SchemaVersion();

 private:
  std::unique_ptr<asio::thread_pool> thread_;
  sqlite3* db_ = nullptr;
};

}  // namespace server
