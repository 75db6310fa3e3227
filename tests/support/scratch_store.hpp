#pragma once
// An empty store of a test's own on either engine, for tests that must pass identically on both:
// a SQLite file in a fresh folder, or a schema of its own in the PostgreSQL database that
// GALLOPRA_TEST_POSTGRES names (scripts/with_postgres.sh and scripts/test.sh start a throwaway
// cluster and set it). Without that variable the PostgreSQL cases skip.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "server/store/database.hpp"
#include "server/store/store_location.hpp"
#include "tests/support/temp_dir.hpp"

namespace store_test {

enum class Engine { Sqlite, Postgres };

class ScratchStore {
 public:
  explicit ScratchStore(Engine engine);
  ~ScratchStore();
  ScratchStore(const ScratchStore&) = delete;
  ScratchStore& operator=(const ScratchStore&) = delete;

  // The connection URL of the test cluster's database, empty when there is none.
  static std::string PostgresUrl();

  const server::StoreLocation& Location() const { return location_; }
  // A Database on the store, as a server would open it (one per server).
  std::unique_ptr<server::Database> Open() const;

 private:
  test_support::TempDir dir_{"store"};
  std::string schema_;  // PostgreSQL only
  server::StoreLocation location_;
};

// Parameterised over the engines; a PostgreSQL case skips when no cluster is there.
class EngineTest : public ::testing::TestWithParam<Engine> {
 protected:
  void SetUp() override;
  void TearDown() override;

  std::optional<ScratchStore> scratch_;
  std::unique_ptr<server::Database> db_;
};

std::string EngineName(const ::testing::TestParamInfo<Engine>& info);

// Runs a() and b() on two threads let go at the same moment, so their statements overlap.
void AtOnce(const std::function<void()>& a, const std::function<void()>& b);

}  // namespace store_test

#define STORE_TEST_ON_BOTH_ENGINES(Suite)                                                               \
  INSTANTIATE_TEST_SUITE_P(Engines, Suite,                                                              \
                           ::testing::Values(store_test::Engine::Sqlite, store_test::Engine::Postgres), \
                           store_test::EngineName)
