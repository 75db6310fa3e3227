// The ledger's record of an account: read and written whole, beside the account's purse.
#include "server/store/ledger_store.hpp"

#include <gtest/gtest.h>

#include <stdexcept>

#include "server/store/account_store.hpp"
#include "server/store/database.hpp"
#include "tests/support/temp_dir.hpp"

namespace {

using server::LedgerStore;
using server::PurseRecord;

TEST(LedgerStore, KeepsTheRecordBesideThePurse) {
  test_support::TempDir temp("ledger-store");
  server::Database database;
  database.Open(temp.Path() / "test.db");
  server::Account alice;
  alice.userName = alice.displayName = "alice";
  alice.passwordHash = "x";
  alice.cash = 50000;
  database.RunNow([&](sqlite3* db) { return server::AccountStore::Create(db, alice); });

  // An account the ledger never wrote: its purse, everything else at 0 (today's reward is due).
  EXPECT_EQ(database.RunNow([&](sqlite3* db) { return LedgerStore::Load(db, alice.id); }),
            (PurseRecord{.purse = 50000}));
  EXPECT_EQ(database.RunNow([](sqlite3* db) { return LedgerStore::Load(db, 999); }), std::nullopt);

  const PurseRecord written{
      .purse = 61250, .allowance = 625, .lastRewardDay = 20811, .videoWindowStart = 1798000000, .videosInWindow = 3};
  EXPECT_TRUE(database.RunNow([&](sqlite3* db) { return LedgerStore::Save(db, alice.id, written); }));
  const PurseRecord again{.purse = 60000, .allowance = 0, .lastRewardDay = 20812};
  EXPECT_TRUE(database.RunNow([&](sqlite3* db) { return LedgerStore::Save(db, alice.id, again); }));
  EXPECT_EQ(database.RunNow([&](sqlite3* db) { return LedgerStore::Load(db, alice.id); }), again);
  EXPECT_EQ(database.RunNow([&](sqlite3* db) { return server::AccountStore::FindById(db, alice.id); })->cash, 60000)
      << "the account's purse is the ledger's";

  EXPECT_FALSE(database.RunNow([&](sqlite3* db) { return LedgerStore::Save(db, 999, written); }));
  EXPECT_THROW(database.RunNow([&](sqlite3* db) { return LedgerStore::Save(db, alice.id, PurseRecord{.purse = -1}); }),
               std::invalid_argument);
  EXPECT_EQ(database.RunNow([&](sqlite3* db) { return LedgerStore::Load(db, alice.id); }), again)
      << "a refused write leaves the record as it was";
}

}  // namespace
