/*
 * Gives a test an empty store on SQLite or PostgreSQL, and lets two callables race. The
 * constructor picks a location by engine, Open makes databases on it, and the destructor drops the
 * PostgreSQL schema. EngineTest ties one store and one open database to each test of a
 * parameterised suite.
 */
#include "tests/support/scratch_store.hpp"

#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <thread>

#include "server/store/pg_connection.hpp"

namespace store_test {

std::string ScratchStore::PostgresUrl() {
  const char* url = std::getenv("GALLOPRA_TEST_POSTGRES");
  return url ? url : "";
}

ScratchStore::ScratchStore(Engine engine) {
  if (engine == Engine::Sqlite) {
    location_ = server::StoreLocation::SqliteFile(dir_ / "test.db");
    return;
  }
  static std::atomic<int> counter{0};
  // The process id and counter keep names apart: in process 412 the first PostgreSQL store gets
  // test_412_0, the next test_412_1.
  schema_ = "test_" + std::to_string(::getpid()) + "_" + std::to_string(counter++);
  const std::string url = PostgresUrl();
  server::PgConnection admin(url);
  // Built from digits and letters of this process only, never from outside input.
  admin.ExecScript(("CREATE SCHEMA " + schema_).c_str());
  std::string error;
  // Sets the session's search path (%3D is an encoded equals sign), so unqualified table names
  // resolve inside the new schema.
  const auto where = server::StoreLocation::Parse(
      url + (url.find('?') == std::string::npos ? "?" : "&") + "options=-csearch_path%3D" + schema_, error);
  if (!where) throw std::runtime_error(error);
  location_ = *where;
}

ScratchStore::~ScratchStore() {
  if (schema_.empty()) return;
  // A destructor must not let an exception out, so a failed drop becomes a test failure instead.
  try {
    server::PgConnection admin(PostgresUrl());
    admin.ExecScript(("DROP SCHEMA " + schema_ + " CASCADE").c_str());
  } catch (const std::exception& e) {
    ADD_FAILURE() << "dropping the test schema failed: " << e.what();
  }
}

std::unique_ptr<server::Database> ScratchStore::Open() const {
  auto db = std::make_unique<server::Database>();
  db->Open(location_);
  return db;
}

void EngineTest::SetUp() {
  if (GetParam() == Engine::Postgres && ScratchStore::PostgresUrl().empty()) {
    GTEST_SKIP() << "no PostgreSQL cluster (GALLOPRA_TEST_POSTGRES is not set; scripts/with_postgres.sh starts one)";
  }
  scratch_.emplace(GetParam());
  db_ = scratch_->Open();
}

void EngineTest::TearDown() {
  // The database closes before its store goes. After a skip both are empty and the resets do
  // nothing.
  db_.reset();
  scratch_.reset();
}

void AtOnce(const std::function<void()>& a, const std::function<void()>& b) {
  std::atomic<int> ready{0};
  auto run = [&ready](const std::function<void()>& f) {
    // Each thread reports in and spins until both have, so neither call starts while the other
    // thread is still being created.
    ready.fetch_add(1);
    while (ready.load() < 2) {
    }
    try {
      f();
    } catch (const std::exception& e) {
      ADD_FAILURE() << "threw: " << e.what();
    }
  };
  std::thread first(run, std::cref(a));
  run(b);
  first.join();
}

std::string EngineName(const ::testing::TestParamInfo<Engine>& info) {
  return info.param == Engine::Sqlite ? "Sqlite" : "Postgres";
}

}  // namespace store_test
