// What the store does for a sign-in (the account by name, its claim among the servers, the purse
// read again, the claim released at sign-out) and for a purse update, as fast as four connections
// per server can: SQLite, PostgreSQL with one server, PostgreSQL with two servers on one database
// (each with its heartbeat running). The password hash, which a real sign-in also costs, is left
// out: these are the store's figures.
//
//   build/dev/bench/store/bench_store [seconds per figure, default 2]
//   scripts/with_postgres.sh build/dev/bench/store/bench_store     (adds the PostgreSQL figures)
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "server/store/database.hpp"
#include "server/store/pg_connection.hpp"
#include "server/store/pg_presence_link.hpp"
#include "tests/support/scratch_store.hpp"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kThreadsPerServer = 4;
constexpr int kAccountsPerThread = 50;

struct Server {
  std::unique_ptr<server::Database> db;
  std::string id;
  std::unique_ptr<server::PgPresenceLink> link;  // PostgreSQL only
};

// Runs op(server, thread, i) on kThreadsPerServer threads per server for `seconds`; returns the
// operations per second of all of them together.
double PerSecond(std::vector<Server>& servers, double seconds, const std::function<void(Server&, int, long)>& op) {
  std::atomic<bool> stop{false};
  std::atomic<long> done{0};
  std::vector<std::thread> threads;
  const auto start = Clock::now();
  for (std::size_t s = 0; s < servers.size(); ++s) {
    for (int t = 0; t < kThreadsPerServer; ++t) {
      threads.emplace_back([&, s, t] {
        const int thread = static_cast<int>(s) * kThreadsPerServer + t;
        for (long i = 0; !stop.load(std::memory_order_relaxed); ++i) {
          op(servers[s], thread, i);
          done.fetch_add(1, std::memory_order_relaxed);
        }
      });
    }
  }
  std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
  stop = true;
  for (auto& t : threads) t.join();
  const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
  return static_cast<double>(done.load()) / elapsed;
}

std::string Name(int thread, long i) {
  return "p" + std::to_string(thread) + "_" + std::to_string(i % kAccountsPerThread);
}

// Makes the accounts every thread of every server signs in to; returns their ids by name order.
std::vector<std::vector<std::int64_t>> MakeAccounts(server::Database& db, int threads) {
  std::vector<std::vector<std::int64_t>> ids(static_cast<std::size_t>(threads));
  db.RunNow([&](server::Store& store) {
    for (int t = 0; t < threads; ++t) {
      for (int i = 0; i < kAccountsPerThread; ++i) {
        server::Account a;
        a.userName = Name(t, i);
        a.kind = server::AccountKind::Personal;
        a.passwordHash = "x";
        a.cash = 1000;
        store.Accounts().Create(a);
        ids[static_cast<std::size_t>(t)].push_back(a.id);
      }
    }
    return 0;
  });
  return ids;
}

void Measure(const char* label, std::vector<Server>& servers, double seconds) {
  const auto ids = MakeAccounts(*servers[0].db, static_cast<int>(servers.size()) * kThreadsPerServer);
  const double signIns = PerSecond(servers, seconds, [](Server& s, int thread, long i) {
    s.db->RunNow([&](server::Store& store) {
      const auto account = store.Accounts().FindByName(Name(thread, i));
      if (!account) throw std::runtime_error("an account of the benchmark is missing");
      if (!store.Presence().Claim(account->id, s.id, i + 1)) throw std::runtime_error("a claim was refused");
      store.Accounts().FindById(account->id);
      store.Presence().Release(account->id, s.id, i + 1);
      return 0;
    });
  });
  const double purses = PerSecond(servers, seconds, [&ids](Server& s, int thread, long i) {
    const auto id = ids[static_cast<std::size_t>(thread)][static_cast<std::size_t>(i % kAccountsPerThread)];
    s.db->RunNow([&](server::Store& store) { return store.Accounts().SetCash(id, 1000 + i); });
  });
  std::printf("%-32s %12.0f %16.0f\n", label, signIns, purses);
}

Server Open(const store_test::ScratchStore& scratch, const std::string& id) {
  Server s{scratch.Open(), id, nullptr};
  if (scratch.Location().IsPostgres()) {
    s.link = std::make_unique<server::PgPresenceLink>(
        scratch.Location().Url(), id, "127.0.0.1:0", [](const server::StoreNotice&) {},
        [](const std::string& text) { std::fprintf(stderr, "presence: %s\n", text.c_str()); });
    s.link->Start();
  }
  return s;
}

}  // namespace

int main(int argc, char** argv) {
  const double seconds = argc > 1 ? std::atof(argv[1]) : 2.0;
  if (seconds <= 0) {
    std::fprintf(stderr, "usage: bench_store [seconds per figure]\n");
    return 2;
  }
  std::printf("store operations per second, %d threads per server (no password hashing)\n", kThreadsPerServer);
  std::printf("%-32s %12s %16s\n", "store", "sign-ins/s", "purse updates/s");
  try {
    {
      store_test::ScratchStore scratch(store_test::Engine::Sqlite);
      std::vector<Server> one;
      one.push_back(Open(scratch, "s1"));
      Measure("SQLite (one server)", one, seconds);
    }
    if (store_test::ScratchStore::PostgresUrl().empty()) {
      std::printf("PostgreSQL: not measured (GALLOPRA_TEST_POSTGRES is not set; run under scripts/with_postgres.sh)\n");
      return 0;
    }
    {
      // The figures depend on whether each commit waits for the disk: say so beside them.
      server::PgConnection c(store_test::ScratchStore::PostgresUrl());
      std::printf("PostgreSQL settings: fsync=%s synchronous_commit=%s (SQLite: synchronous=FULL)\n",
                  c.Exec("SHOW fsync").Text(0, 0).c_str(), c.Exec("SHOW synchronous_commit").Text(0, 0).c_str());
    }
    {
      store_test::ScratchStore scratch(store_test::Engine::Postgres);
      std::vector<Server> one;
      one.push_back(Open(scratch, "s1"));
      Measure("PostgreSQL, one server", one, seconds);
    }
    {
      store_test::ScratchStore scratch(store_test::Engine::Postgres);
      std::vector<Server> two;
      two.push_back(Open(scratch, "s1"));
      two.push_back(Open(scratch, "s2"));
      Measure("PostgreSQL, two servers", two, seconds);
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "bench_store: %s\n", e.what());
    return 1;
  }
  return 0;
}
