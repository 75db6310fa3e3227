#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <limits>
#include <thread>
#include <vector>

#include "server/store/database.hpp"
#include "server/store/pg_schema_migrations.hpp"
#include "server/store/schema_migrations.hpp"
#include "tests/support/scratch_store.hpp"

namespace {

using server::Account;
using server::AccountKind;
using server::AccountStore;
using server::Store;

Account Make(std::string name, std::string fbId = "", std::int64_t cash = 50000) {
  Account a;
  a.userName = std::move(name);
  a.displayName = a.userName;
  a.kind = fbId.empty() ? AccountKind::Personal : AccountKind::Facebook;
  a.fbId = std::move(fbId);
  a.passwordHash = "$pbkdf2-sha256$1$c2FsdA==$Eg+2z/z4syxD5yJSVsT4N6hlSMkszDVICAWYfLcL4Xs=";
  a.cash = cash;
  return a;
}

class AccountStoreTest : public store_test::EngineTest {
 protected:
  AccountStore::CreateResult Create(Account& a) {
    return db_->RunNow([&](Store& s) { return s.Accounts().Create(a); });
  }
  // For checks from the test's one thread, between the calls under test.
  AccountStore& Accounts() {
    return db_->RunNow([](Store& s) -> AccountStore& { return s.Accounts(); });
  }
};

TEST_P(AccountStoreTest, CreatesAndFindsAccounts) {
  auto alice = Make("Alice", "4242");
  EXPECT_EQ(Create(alice), AccountStore::CreateResult::Created);
  EXPECT_GT(alice.id, 0);
  auto found = Accounts().FindByName("alice");
  ASSERT_TRUE(found);
  EXPECT_EQ(found->id, alice.id);
  EXPECT_EQ(found->userName, "Alice");
  EXPECT_EQ(found->passwordHash, alice.passwordHash);
  EXPECT_EQ(found->cash, 50000);
  EXPECT_EQ(found->kind, AccountKind::Facebook);
  EXPECT_EQ(found->fbId, "4242");
  ASSERT_TRUE(Accounts().FindById(alice.id));
  EXPECT_EQ(Accounts().FindById(alice.id)->userName, "Alice");
  EXPECT_FALSE(Accounts().FindById(alice.id + 1));
  EXPECT_FALSE(Accounts().FindByName("Alic"));
}

TEST_P(AccountStoreTest, RefusesTakenNamesInAnyCaseAndLinkedFacebookIds) {
  auto a = Make("Alice");
  auto b = Make("ALICE");
  auto fb1 = Make("100", "100");
  auto fb2 = Make("101", "100");
  auto both = Make("alice", "100");  // the name is looked at first
  Create(a);
  EXPECT_EQ(Create(b), AccountStore::CreateResult::NameTaken);
  EXPECT_EQ(Create(fb1), AccountStore::CreateResult::Created);
  EXPECT_EQ(Create(fb2), AccountStore::CreateResult::FbIdLinked);
  EXPECT_EQ(Create(both), AccountStore::CreateResult::NameTaken);
  EXPECT_TRUE(Accounts().NameTaken("aLiCe"));
  EXPECT_TRUE(Accounts().FbIdLinked("100"));
  EXPECT_FALSE(Accounts().FbIdLinked("10"));
  // Several accounts without a link are fine (NULL is not a duplicate).
  auto c = Make("Carol");
  EXPECT_EQ(Create(c), AccountStore::CreateResult::Created);
  // Only A-Z fold: names that differ in the case of other letters are different names, on
  // either engine.
  auto upper = Make("\xc3\x89mile");  // Émile
  auto lower = Make("\xc3\xa9mile");  // émile
  EXPECT_EQ(Create(upper), AccountStore::CreateResult::Created);
  EXPECT_EQ(Create(lower), AccountStore::CreateResult::Created);
  EXPECT_EQ(Accounts().FindByName("\xc3\xa9MILE")->id, lower.id);
}

TEST_P(AccountStoreTest, KeepsThePurseAcrossReopeningAndNeverNegative) {
  auto a = Make("Alice");
  Create(a);
  EXPECT_TRUE(Accounts().SetCash(a.id, 123456));
  EXPECT_THROW(Accounts().SetCash(a.id, -1), std::invalid_argument);
  EXPECT_FALSE(Accounts().SetCash(a.id + 99, 5));
  auto negative = Make("Bob", "", -1);
  EXPECT_THROW(Create(negative), std::invalid_argument);
  db_ = scratch_->Open();
  const auto steps = GetParam() == store_test::Engine::Sqlite ? server::SchemaMigrations::Steps().size()
                                                              : server::PgSchemaMigrations::Steps().size();
  EXPECT_EQ(db_->SchemaVersion(), static_cast<int>(steps));
  auto found = Accounts().FindById(a.id);
  ASSERT_TRUE(found);
  EXPECT_EQ(found->cash, 123456);
  EXPECT_FALSE(Accounts().FindByName("Bob"));
}

TEST_P(AccountStoreTest, AddingToThePurseStaysWithinItsBounds) {
  constexpr auto kMax = std::numeric_limits<std::int64_t>::max();
  struct Case {
    const char* what;
    std::int64_t start;
    std::int64_t amount;
    std::optional<std::int64_t> result;  // nullopt: refused, the purse unchanged
  };
  const Case cases[] = {
      {"a credit", 100, 250, 350},
      {"a debit", 100, -40, 60},
      {"the whole purse", 100, -100, 0},
      {"more than the purse", 100, -101, std::nullopt},
      {"up to the largest purse", kMax - 5, 5, kMax},
      {"past the largest purse", kMax - 5, 6, std::nullopt},
      {"the most negative number", kMax, std::numeric_limits<std::int64_t>::min(), std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto a = Make(std::string("Purse ") + c.what, "", c.start);
    ASSERT_EQ(Create(a), AccountStore::CreateResult::Created);
    EXPECT_EQ(Accounts().AddCash(a.id, c.amount), c.result);
    EXPECT_EQ(Accounts().FindById(a.id)->cash, c.result.value_or(c.start));
  }
  EXPECT_EQ(Accounts().AddCash(999999, 5), std::nullopt);  // no such account
}

TEST_P(AccountStoreTest, TwoServersCreditingOneAccountAtOnceLoseNoCredit) {
  auto a = Make("Alice", "", 1000);
  Create(a);
  // Two servers' stores on one database, two threads each, every credit one statement.
  auto other = scratch_->Open();
  constexpr int kThreads = 4;
  constexpr int kCredits = 60;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      auto& db = t % 2 == 0 ? *db_ : *other;
      for (int i = 0; i < kCredits; ++i) {
        // Credits of 3 and debits of 1: a lost or doubled change of either kind shows in the sum.
        const std::int64_t amount = (i % 2 == 0) ? 3 : -1;
        EXPECT_TRUE(db.RunNow([&](Store& s) { return s.Accounts().AddCash(a.id, amount); }));
      }
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(Accounts().FindById(a.id)->cash, 1000 + kThreads * (kCredits / 2) * (3 - 1));
}

TEST_P(AccountStoreTest, TwoServersMakingOneNameAtOnceMakeOneAccount) {
  auto other = scratch_->Open();
  constexpr int kRounds = 10;
  for (int round = 0; round < kRounds; ++round) {
    auto first = Make("Racer" + std::to_string(round));
    auto second = Make("RACER" + std::to_string(round));
    AccountStore::CreateResult results[2]{};
    store_test::AtOnce([&] { results[0] = db_->RunNow([&](Store& s) { return s.Accounts().Create(first); }); },
                       [&] { results[1] = other->RunNow([&](Store& s) { return s.Accounts().Create(second); }); });
    const int made =
        (results[0] == AccountStore::CreateResult::Created) + (results[1] == AccountStore::CreateResult::Created);
    EXPECT_EQ(made, 1) << "round " << round;
  }
}

TEST_P(AccountStoreTest, NamesAreBoundNotPasted) {
  // A name that would break SQL pasted into a statement is just a name.
  auto evil = Make("x'); DROP TABLE accounts; --");
  EXPECT_EQ(Create(evil), AccountStore::CreateResult::Created);
  EXPECT_TRUE(Accounts().FindByName(evil.userName));
  EXPECT_FALSE(Accounts().FindByName("x' OR '1'='1"));
  // Text that no account can have (a NUL byte, bad UTF-8, from a peer) is not found, on either
  // engine, rather than failing the query.
  for (const std::string_view odd : {std::string_view("x'\0'", 4), std::string_view("\xff\xfe"),
                                     std::string_view("\xc0\xaf"), std::string_view("\xed\xa0\x80")}) {
    EXPECT_FALSE(Accounts().FindByName(odd));
    EXPECT_FALSE(Accounts().NameTaken(odd));
    EXPECT_FALSE(Accounts().FbIdLinked(odd));
  }
}

STORE_TEST_ON_BOTH_ENGINES(AccountStoreTest);

TEST(SqliteStoreFile, IsOwnerOnly) {
  test_support::TempDir dir{"store"};
  server::Database db;
  db.Open(dir / "test.db");
  struct stat st {};
  ASSERT_EQ(::stat((dir / "test.db").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 077, 0u);
}

}  // namespace
