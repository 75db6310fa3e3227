#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "server/store/account_store.hpp"
#include "server/store/database.hpp"
#include "server/store/schema_migrations.hpp"
#include "tests/support/temp_dir.hpp"

namespace {

namespace fs = std::filesystem;
using server::Account;
using server::AccountKind;
using server::AccountStore;

class AccountStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    db_ = std::make_unique<server::Database>();
    db_->Open(dir_ / "test.db");
  }
  void TearDown() override { db_.reset(); }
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
  template <class F>
  auto Now(F f) {
    return db_->RunNow(f);
  }

  test_support::TempDir temp_{"store"};
  const fs::path& dir_ = temp_.Path();
  std::unique_ptr<server::Database> db_;
};

TEST_F(AccountStoreTest, CreatesAndFindsAccounts) {
  auto alice = Make("Alice");
  EXPECT_EQ(Now([&](sqlite3* db) { return AccountStore::Create(db, alice); }), AccountStore::CreateResult::Created);
  EXPECT_GT(alice.id, 0);
  auto found = Now([](sqlite3* db) { return AccountStore::FindByName(db, "alice"); });
  ASSERT_TRUE(found);
  EXPECT_EQ(found->userName, "Alice");
  EXPECT_EQ(found->cash, 50000);
  EXPECT_EQ(found->kind, AccountKind::Personal);
  EXPECT_TRUE(found->fbId.empty());
}

TEST_F(AccountStoreTest, RefusesTakenNamesInAnyCaseAndLinkedFacebookIds) {
  auto a = Make("Alice");
  auto b = Make("ALICE");
  auto fb1 = Make("100", "100");
  auto fb2 = Make("101", "100");
  Now([&](sqlite3* db) { return AccountStore::Create(db, a); });
  EXPECT_EQ(Now([&](sqlite3* db) { return AccountStore::Create(db, b); }), AccountStore::CreateResult::NameTaken);
  EXPECT_EQ(Now([&](sqlite3* db) { return AccountStore::Create(db, fb1); }), AccountStore::CreateResult::Created);
  EXPECT_EQ(Now([&](sqlite3* db) { return AccountStore::Create(db, fb2); }), AccountStore::CreateResult::FbIdLinked);
  // Several accounts without a link are fine (NULL is not a duplicate).
  auto c = Make("Carol");
  EXPECT_EQ(Now([&](sqlite3* db) { return AccountStore::Create(db, c); }), AccountStore::CreateResult::Created);
}

TEST_F(AccountStoreTest, KeepsThePurseAcrossReopeningAndNeverNegative) {
  auto a = Make("Alice");
  Now([&](sqlite3* db) { return AccountStore::Create(db, a); });
  EXPECT_TRUE(Now([&](sqlite3* db) { return AccountStore::SetCash(db, a.id, 123456); }));
  EXPECT_THROW(Now([&](sqlite3* db) { return AccountStore::SetCash(db, a.id, -1); }), std::invalid_argument);
  EXPECT_FALSE(Now([&](sqlite3* db) { return AccountStore::SetCash(db, a.id + 99, 5); }));
  db_ = std::make_unique<server::Database>();
  db_->Open(dir_ / "test.db");
  EXPECT_EQ(db_->SchemaVersion(), static_cast<int>(server::SchemaMigrations::Steps().size()));
  auto found = Now([&](sqlite3* db) { return AccountStore::FindById(db, a.id); });
  ASSERT_TRUE(found);
  EXPECT_EQ(found->cash, 123456);
}

TEST_F(AccountStoreTest, TheFileIsOwnerOnly) {
  struct stat st {};
  ASSERT_EQ(::stat((dir_ / "test.db").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 077, 0u);
}

TEST_F(AccountStoreTest, NamesAreBoundNotPasted) {
  // A name that would break SQL pasted into a statement is just a name.
  auto evil = Make("x'); DROP TABLE accounts; --");
  EXPECT_EQ(Now([&](sqlite3* db) { return AccountStore::Create(db, evil); }), AccountStore::CreateResult::Created);
  EXPECT_TRUE(Now([&](sqlite3* db) { return AccountStore::FindByName(db, evil.userName); }));
}

}  // namespace
