#pragma once
#include <asio/awaitable.hpp>
#include <asio/thread_pool.hpp>
#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>
#include <vector>

#include "server/run_on.hpp"
#include "server/store/store.hpp"
#include "server/store/store_location.hpp"

namespace server {

// The server's database behind the Store interface, with threads of its own, so queries never
// run on the thread that serves sockets.
//
// A SQLite file gets one thread and one connection: its statements never race each other. A
// PostgreSQL database gets a few threads with a connection each; the database orders what they
// (and other servers) do to the same rows.
class Database {
 public:
  Database();
  ~Database();
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;

  // Opens or creates the store and brings its schema up to date. Throws std::runtime_error (its
  // message names the store as StoreLocation::Describe() does, never a password).
  void Open(const StoreLocation& where);
  void Open(const std::filesystem::path& sqliteFile) { Open(StoreLocation::SqliteFile(sqliteFile)); }
  // Finishes queued work and closes every connection.
  void Close();

  // Runs f(Store&) on a database thread with a connection of its own; the coroutine resumes on
  // its own executor with the result (or the exception f threw).
  template <class F>
  auto Run(F f) {
    return RunOn(threads_->get_executor(), [this, f = std::move(f)]() mutable {
      Lease lease(*this);
      return f(lease.Get());
    });
  }
  // For start-up, tests and tools: runs f on the calling thread.
  template <class F>
  decltype(auto) RunNow(F f) {
    Lease lease(*this);
    return f(lease.Get());
  }

  int SchemaVersion();

 private:
  // A connection taken from the free ones for one call.
  class Lease {
   public:
    explicit Lease(Database& db) : db_(db), store_(db.Take()) {}
    ~Lease() { db_.Give(store_); }
    Lease(const Lease&) = delete;
    Lease& operator=(const Lease&) = delete;
    Store& Get() { return *store_; }

   private:
    Database& db_;
    Store* store_;
  };

  Store* Take();
  void Give(Store* store);

  std::unique_ptr<asio::thread_pool> threads_;
  std::vector<std::unique_ptr<Store>> stores_;
  std::mutex freeMutex_;
  std::condition_variable freeChanged_;
  std::vector<Store*> free_;
};

}  // namespace server
