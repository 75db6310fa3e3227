#include "server/store/schema_migrations.hpp"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <array>
#include <stdexcept>

#include "server/store/account_store.hpp"
#include "server/store/database.hpp"
#include "server/store/sqlite_statement.hpp"
#include "tests/support/temp_dir.hpp"

namespace {

using server::SchemaMigrations;
using server::SqliteStatement;

// A raw SQLite file, for shaping it as an older server left it.
class RawFile {
 public:
  // SQLite creates a file that is not there yet, so a test can begin with an empty directory.
  explicit RawFile(const std::filesystem::path& path) {
    if (sqlite3_open(path.c_str(), &db_) != SQLITE_OK) throw std::runtime_error("open failed");
  }
  ~RawFile() { sqlite3_close(db_); }
  sqlite3* Get() const { return db_; }
  bool HasTable(const char* name) const {
    SqliteStatement st(db_, "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?1");
    st.Bind(1, std::string_view(name));
    // Step returns true when there is a row, so one match is enough and no column is read.
    return st.Step();
  }

 private:
  sqlite3* db_ = nullptr;
};

class SchemaMigrationsTest : public ::testing::Test {
 protected:
  test_support::TempDir temp_{"schema"};
  // Built from temp_, which therefore has to be declared first.
  std::filesystem::path file_ = temp_.Path() / "test.db";
};

TEST_F(SchemaMigrationsTest, AFileOfTheFirstVersionKeepsItsAccountsAndGainsTheLaterSteps) {
  {
    // The inner scope closes the raw handle before the server's Database opens the same file.
    RawFile raw(file_);
    SchemaMigrations::Apply(raw.Get(), SchemaMigrations::Steps().first(1));
    SqliteStatement::Exec(raw.Get(),
                          "INSERT INTO accounts (user_name, display_name, kind, password_hash, cash, created_at) "
                          "VALUES ('Old', 'Old', 3, 'h', 777, 1)");
  }
  server::Database db;
  db.Open(file_);
  EXPECT_EQ(db.SchemaVersion(), static_cast<int>(SchemaMigrations::Steps().size()));
  auto old = db.RunNow([](server::Store& s) { return s.Accounts().FindByName("old"); });
  ASSERT_TRUE(old);
  EXPECT_EQ(old->cash, 777);
  // Closed first, so the tables are looked up in what the file holds after the server has let go
  // of it.
  db.Close();
  RawFile raw(file_);
  EXPECT_TRUE(raw.HasTable("friendships"));
  EXPECT_TRUE(raw.HasTable("friend_requests"));
}

TEST_F(SchemaMigrationsTest, AFailingStepLeavesTheFileAtTheLastCompleteVersion) {
  RawFile raw(file_);
  // The second step begins with a statement that works and then inserts into a table that does not
  // exist, so it fails with part of its work already done.
  const std::array<const char*, 2> broken = {"CREATE TABLE a (x);",
                                             "CREATE TABLE b (x); INSERT INTO nowhere VALUES (1);"};
  EXPECT_THROW(SchemaMigrations::Apply(raw.Get(), broken), std::runtime_error);
  EXPECT_EQ(SchemaMigrations::Version(raw.Get()), 1);
  EXPECT_TRUE(raw.HasTable("a"));
  EXPECT_FALSE(raw.HasTable("b"));  // the half of step 2 that ran was rolled back

  // The mended step runs next time; step 1 does not run again.
  const std::array<const char*, 2> mended = {"CREATE TABLE a (x);", "CREATE TABLE b (x);"};
  // Step 1 stays in the list because progress is kept as a number of steps: at version 1 the first
  // entry is passed over and one step runs, giving 1. Running it again would fail, as table a
  // exists.
  EXPECT_EQ(SchemaMigrations::Apply(raw.Get(), mended), 1);
  EXPECT_EQ(SchemaMigrations::Version(raw.Get()), 2);
  EXPECT_TRUE(raw.HasTable("b"));
}

TEST_F(SchemaMigrationsTest, AFileFromANewerServerIsRefusedUntouched) {
  {
    RawFile raw(file_);
    SqliteStatement::Exec(raw.Get(), "PRAGMA user_version=99");
  }
  server::Database db;
  EXPECT_THROW(db.Open(file_), std::runtime_error);
  RawFile raw(file_);
  EXPECT_EQ(SchemaMigrations::Version(raw.Get()), 99);
  EXPECT_FALSE(raw.HasTable("accounts"));
}

}  // namespace
