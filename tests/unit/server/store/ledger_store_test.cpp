// The ledger's record of an account: read and written whole, beside the account's purse.
#include "server/store/ledger_store.hpp"

#include <gtest/gtest.h>

#include <stdexcept>

#include "server/store/database.hpp"
#include "tests/support/scratch_store.hpp"

namespace {

using server::PurseRecord;
using server::Store;

class LedgerStoreTest : public store_test::EngineTest {};

TEST_P(LedgerStoreTest, KeepsTheRecordBesideThePurse) {
  server::Account alice;
  alice.userName = alice.displayName = "alice";
  alice.passwordHash = "x";
  alice.cash = 50000;
  db_->RunNow([&](Store& s) { return s.Accounts().Create(alice); });
  // Each load and save is a RunNow call of its own, so a load sees what an earlier call stored,
  // not a record still held by the caller.
  auto load = [&](std::int64_t id) { return db_->RunNow([&](Store& s) { return s.Ledger().Load(id); }); };
  auto save = [&](std::int64_t id, const PurseRecord& r) {
    return db_->RunNow([&](Store& s) { return s.Ledger().Save(id, r); });
  };

  // An account the ledger never wrote: its purse, everything else at 0 (today's reward is due).
  EXPECT_EQ(load(alice.id), (PurseRecord{.purse = 50000}));
  // An unknown account gives no record at all, which keeps it apart from an existing account with
  // nothing written yet.
  EXPECT_EQ(load(alice.id + 999), std::nullopt);

  const PurseRecord written{
      .purse = 61250, .allowance = 625, .lastRewardDay = 20811, .videoWindowStart = 1798000000, .videosInWindow = 3};
  EXPECT_TRUE(save(alice.id, written));
  // The video fields are left out and so are 0. Loading this back equal shows that a save replaces
  // the whole record: the earlier 1798000000 and 3 must not survive.
  const PurseRecord again{.purse = 60000, .allowance = 0, .lastRewardDay = 20812};
  EXPECT_TRUE(save(alice.id, again));
  EXPECT_EQ(load(alice.id), again);
  EXPECT_EQ(db_->RunNow([&](Store& s) { return s.Accounts().FindById(alice.id); })->cash, 60000)
      << "the account's purse is the ledger's";

  // An unknown account is reported by returning false, while a negative purse is an invalid
  // argument and throws.
  EXPECT_FALSE(save(alice.id + 999, written));
  EXPECT_THROW(save(alice.id, PurseRecord{.purse = -1}), std::invalid_argument);
  EXPECT_EQ(load(alice.id), again) << "a refused write leaves the record as it was";
}

STORE_TEST_ON_BOTH_ENGINES(LedgerStoreTest);

}  // namespace
