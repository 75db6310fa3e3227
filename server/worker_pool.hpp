#pragma once
#include <asio/awaitable.hpp>
#include <asio/thread_pool.hpp>
#include <atomic>
#include <stdexcept>

#include "server/run_on.hpp"

namespace server {

// A fixed number of threads for CPU-heavy work (RSA decryption, password hashing), so it never
// runs on the thread that serves sockets. At most `maxPending` jobs wait or run at once; beyond
// that Run() throws WorkerPool::Busy and the caller answers "try later".
class WorkerPool {
 public:
  class Busy : public std::runtime_error {
   public:
    Busy() : std::runtime_error("the sign-in workers are busy") {}
  };

  WorkerPool(int threads, std::size_t maxPending) : threads_(threads), maxPending_(maxPending), pool_(threads) {}
  ~WorkerPool() { Stop(); }

  template <class F>
  asio::awaitable<std::invoke_result_t<F>> Run(F f) {
    if (pending_.fetch_add(1) >= maxPending_) {
      --pending_;
      throw Busy();
    }
    auto operation = RunOn(pool_.get_executor(), [this, f = std::move(f)]() mutable {
      struct Done {
        std::atomic<std::size_t>& pending;
        ~Done() { --pending; }
      } done{pending_};
      return f();
    });
    co_return co_await std::move(operation);
  }

  int Threads() const { return threads_; }
  std::size_t Pending() const { return pending_; }
  // Waits for queued work and ends the threads.
  void Stop() { pool_.join(); }

 private:
  const int threads_;
  const std::size_t maxPending_;
  std::atomic<std::size_t> pending_{0};
  asio::thread_pool pool_;
};

}  // namespace server
