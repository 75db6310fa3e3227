/*
 * Runs schema steps on a scratch PostgreSQL database and checks the version and tables they leave
 * behind. A raw connection puts the database into a starting state and inspects it afterwards,
 * while opening a server Database applies the steps the way a server does at start. The cases
 * cover an old database, a step that fails halfway, a version newer than the known steps, and
 * several servers starting together.
 */
#include "server/store/pg_schema_migrations.hpp"

#include <gtest/gtest.h>

#include <array>
#include <stdexcept>
#include <thread>

#include "server/store/database.hpp"
#include "server/store/pg_connection.hpp"
#include "tests/support/scratch_store.hpp"

namespace {

using server::PgConnection;
using server::PgSchemaMigrations;
using store_test::Engine;
using store_test::ScratchStore;

class PgSchemaMigrationsTest : public ::testing::Test {
 protected:
  // A skip here returns before raw_ is set, and GoogleTest then leaves the test body out, so the
  // tests may use raw_ without a null check.
  void SetUp() override {
    if (ScratchStore::PostgresUrl().empty()) GTEST_SKIP() << "no PostgreSQL cluster (GALLOPRA_TEST_POSTGRES)";
    scratch_.emplace(Engine::Postgres);
    raw_ = std::make_unique<PgConnection>(scratch_->Location().Url());
  }
  bool HasTable(const char* name) {
    // to_regclass yields NULL for a name that does not exist instead of raising an error, and a
    // true boolean arrives as the text "t".
    return raw_->Exec("SELECT to_regclass($1) IS NOT NULL", {std::string_view(name)}).Text(0, 0) == "t";
  }

  // Declared before raw_, so that the connection is destroyed first, while the scratch store still
  // exists.
  std::optional<ScratchStore> scratch_;
  std::unique_ptr<PgConnection> raw_;
};

TEST_F(PgSchemaMigrationsTest, ADatabaseOfTheFirstVersionKeepsItsAccountsAndGainsTheLaterSteps) {
  // Only step 1 is applied, and the account goes in by raw SQL at that version; the open below has
  // to run the remaining steps around it.
  PgSchemaMigrations::Apply(*raw_, PgSchemaMigrations::Steps().first(1));
  raw_->ExecScript(
      "INSERT INTO accounts (user_name, display_name, kind, password_hash, cash, created_at) "
      "VALUES ('Old', 'Old', 3, 'h', 777, 1)");
  auto db = scratch_->Open();
  EXPECT_EQ(db->SchemaVersion(), static_cast<int>(PgSchemaMigrations::Steps().size()));
  // Stored as 'Old' and found as "old": the name lookup ignores case.
  auto old = db->RunNow([](server::Store& s) { return s.Accounts().FindByName("old"); });
  ASSERT_TRUE(old);
  EXPECT_EQ(old->cash, 777);
  EXPECT_TRUE(HasTable("friend_requests"));
  EXPECT_TRUE(HasTable("owned_horses"));
}

TEST_F(PgSchemaMigrationsTest, AFailingStepLeavesTheDatabaseAtTheLastCompleteVersion) {
  const std::array<const char*, 2> broken = {"CREATE TABLE a (x integer);",
                                             "CREATE TABLE b (x integer); INSERT INTO nowhere VALUES (1);"};
  EXPECT_THROW(PgSchemaMigrations::Apply(*raw_, broken), std::runtime_error);
  EXPECT_EQ(PgSchemaMigrations::Version(*raw_), 1);
  EXPECT_TRUE(HasTable("a"));
  EXPECT_FALSE(HasTable("b"));  // the half of step 2 that ran was rolled back

  const std::array<const char*, 2> mended = {"CREATE TABLE a (x integer);", "CREATE TABLE b (x integer);"};
  // The result counts the steps run by this call, not the version reached: it is 1 here, while the
  // version goes from 1 to 2.
  EXPECT_EQ(PgSchemaMigrations::Apply(*raw_, mended), 1);  // step 1 does not run again
  EXPECT_EQ(PgSchemaMigrations::Version(*raw_), 2);
  EXPECT_TRUE(HasTable("b"));
}

TEST_F(PgSchemaMigrationsTest, ADatabaseFromANewerServerIsRefusedUntouched) {
  raw_->ExecScript(
      "CREATE TABLE schema_migrations (version integer PRIMARY KEY, applied_at bigint NOT NULL);"
      "INSERT INTO schema_migrations VALUES (99, 0)");
  server::Database db;
  EXPECT_THROW(db.Open(scratch_->Location()), std::runtime_error);
  EXPECT_EQ(PgSchemaMigrations::Version(*raw_), 99);
  EXPECT_FALSE(HasTable("accounts"));
}

TEST_F(PgSchemaMigrationsTest, ServersStartingAtOnceOnAnEmptyDatabaseEachStepRunsOnce) {
  std::vector<std::thread> servers;
  // Counted atomically because three threads may add to it. Exceptions are caught inside each
  // thread, since one that escaped would end the whole test program.
  std::atomic<int> failures{0};
  for (int i = 0; i < 3; ++i) {
    servers.emplace_back([&] {
      try {
        scratch_->Open();
      } catch (const std::exception&) {
        ++failures;
      }
    });
  }
  for (auto& t : servers) t.join();
  EXPECT_EQ(failures.load(), 0);
  // One row is recorded per step, so a step recorded twice or left out would change the count.
  EXPECT_EQ(raw_->Exec("SELECT count(*) FROM schema_migrations").Int64(0, 0),
            static_cast<std::int64_t>(PgSchemaMigrations::Steps().size()));
}

}  // namespace
