// A SIGKILL of the server leaves the kernel's page cache behind, so the crash loop cannot tell a
// commit that reached the disk from one that did not; what makes a commit outlive a power cut is
// the journal and sync setting of the connection the server writes through, checked here.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>

#include "server/store/sqlite_statement.hpp"
#include "server/store/sqlite_store.hpp"
#include "tests/support/temp_dir.hpp"

namespace {

std::string Pragma(sqlite3* db, const char* name) {
  server::SqliteStatement st(db, std::string("PRAGMA ") + name);
  return st.Step() ? st.Text(0) : std::string();
}

TEST(SqliteStore, CommitsAreSyncedThroughTheWriteAheadLogBeforeTheyReturn) {
  test_support::TempDir dir("database");
  server::SqliteStore store(dir.Path() / "gallopra.db");
  EXPECT_EQ(Pragma(store.Connection(), "journal_mode"), "wal");
  // 2 is FULL: the log is synced at every commit (NORMAL, 1, may lose the last commits on a power cut).
  EXPECT_EQ(Pragma(store.Connection(), "synchronous"), "2");
}

}  // namespace
