/*
 * Buys horses for accounts and checks that the result, the purse the purchase reports and the
 * purse stored on the account agree, on both storage engines. The fixture makes an account with a
 * given amount of cash, buys through whichever Database it is handed, and reads the purse back
 * through the account store. One test runs a fixed sequence of purchases on one account; the other
 * lets two Database handles on the same scratch store buy at the same moment.
 */
#include <gtest/gtest.h>

#include <vector>

#include "server/store/database.hpp"
#include "tests/support/scratch_store.hpp"

namespace {

using server::Account;
using server::HorseStore;
using server::Store;
using Buy = HorseStore::BuyResult;

class HorseStoreTest : public store_test::EngineTest {
 protected:
  std::int64_t MakeAccount(const std::string& name, std::int64_t cash) {
    Account a;
    a.userName = a.displayName = name;
    a.passwordHash = "h";
    a.cash = cash;
    // Create fills the new id into the captured account, so it has to run before the id is
    // returned.
    db_->RunNow([&](Store& s) { return s.Accounts().Create(a); });
    return a.id;
  }
  HorseStore::Purchase BuyOn(server::Database& db, std::int64_t id, std::int32_t horse, std::int64_t price) {
    return db.RunNow([&](Store& s) { return s.Horses().Buy(id, horse, price); });
  }
  std::int64_t Purse(std::int64_t id) {
    // The account must exist: the lookup is dereferenced unchecked.
    return db_->RunNow([&](Store& s) { return s.Accounts().FindById(id)->cash; });
  }
};

TEST_P(HorseStoreTest, APurchaseIsPaidOnceAndOnlyWhenThePurseCovers) {
  const auto id = MakeAccount("Ann", 1000);
  struct Case {
    std::int32_t horse;
    std::int64_t price;
    Buy result;
    std::int64_t purse;
  };
  // Order matters, as the cases share one purse: 1000 - 400 leaves 600, 601 is one too many, 600
  // empties it exactly, and a horse priced 0 can still be had with nothing left.
  const Case cases[] = {
      {3, 400, Buy::Bought, 600},    {3, 400, Buy::AlreadyOwned, 600}, {5, 601, Buy::CannotPay, 600},
      {5, -10, Buy::CannotPay, 600}, {5, 600, Buy::Bought, 0},         {1, 0, Buy::Bought, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("horse " + std::to_string(c.horse) + " at " + std::to_string(c.price));
    const auto p = BuyOn(*db_, id, c.horse, c.price);
    EXPECT_EQ(p.result, c.result);
    EXPECT_EQ(p.purse, c.purse);
    EXPECT_EQ(Purse(id), c.purse);
  }
  EXPECT_EQ(BuyOn(*db_, id + 100, 2, 1).result, Buy::NoAccount);
  // Bought in the order 3, 5, 1 but listed ascending.
  EXPECT_EQ(db_->RunNow([&](Store& s) { return s.Horses().Owned(id); }), (std::vector<std::int32_t>{1, 3, 5}));
  EXPECT_TRUE(db_->RunNow([&](Store& s) { return s.Horses().Owned(id + 100); }).empty());
}

TEST_P(HorseStoreTest, TwoServersBuyingForOneAccountAtOnceChargeEachHorseOnce) {
  auto other = scratch_->Open();
  for (int round = 0; round < 16; ++round) {
    // Both servers buy at once: the same horse (one purchase) or two horses (two, both paid).
    const bool same = round % 2 == 0;
    // A fresh account each round, so horses owned from earlier rounds cannot turn a purchase into
    // AlreadyOwned.
    const auto id = MakeAccount("Buyer" + std::to_string(round), 1000);
    HorseStore::Purchase results[2];
    store_test::AtOnce([&] { results[0] = BuyOn(*db_, id, 1, 300); },
                       [&] { results[1] = BuyOn(*other, id, same ? 1 : 2, 300); });
    const int bought = (results[0].result == Buy::Bought) + (results[1].result == Buy::Bought);
    EXPECT_EQ(bought, same ? 1 : 2) << "round " << round;
    // One charge leaves 1000 - 300 = 700, two leave 400.
    EXPECT_EQ(Purse(id), same ? 700 : 400) << "round " << round;
  }
}

STORE_TEST_ON_BOTH_ENGINES(HorseStoreTest);

}  // namespace
