// Presence of accounts among servers that share a PostgreSQL store, and the notices between them.
#include "server/store/pg_presence_store.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>

#include "server/store/pg_connection.hpp"
#include "server/store/store_notice.hpp"
#include "tests/support/scratch_store.hpp"

namespace {

using server::PgConnection;
using server::PgPresenceStore;
using server::StoreNotice;
using store_test::ScratchStore;

TEST(StoreNotice, ReadsOnlyWhatItWrites) {
  const StoreNotice in{StoreNotice::Kind::FriendAccepted, "a1b2", 7, 9};
  const auto out = StoreNotice::Parse(in.Text());
  ASSERT_TRUE(out);
  EXPECT_EQ(out->kind, in.kind);
  EXPECT_EQ(out->origin, "a1b2");
  EXPECT_EQ(out->first, 7);
  EXPECT_EQ(out->second, 9);
  EXPECT_TRUE(StoreNotice::Parse("o dead 12 0"));
  EXPECT_TRUE(StoreNotice::Parse("p s1 5 5"));  // note 5 for account 5

  for (const char* bad : {
           "",
           "i",
           "i s1 5",
           "x s1 5 0",
           "ii s1 5 0",
           "i S1 5 0",
           "i s_1 5 0",
           "i s1 -5 0",
           "i s1 +5 0",
           "i s1 0 0",
           "i s1 5 1",  // a presence notice names one account
           "r s1 5 0",
           "a s1 5 5",  // a request or acceptance names two different ones
           "i s1 5 0 ",
           "i  s1 5 0",
           "i s1 5 0 extra",
           "i s1 99999999999999999999 0",
           "i s1 5\n0",
           "i 0123456789abcdef0123456789abcdefz 5 0",  // 33 characters of id
       }) {
    EXPECT_FALSE(StoreNotice::Parse(bad)) << '"' << bad << '"';
  }
  EXPECT_FALSE(StoreNotice::Parse(std::string(StoreNotice::MaxText + 1, '1')));
}

class PgPresenceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (ScratchStore::PostgresUrl().empty()) GTEST_SKIP() << "no PostgreSQL cluster (GALLOPRA_TEST_POSTGRES)";
    scratch_.emplace(store_test::Engine::Postgres);
    db_ = scratch_->Open();  // brings the schema up to date
    a_ = std::make_unique<PgConnection>(scratch_->Location().Url());
    b_ = std::make_unique<PgConnection>(scratch_->Location().Url());
    for (int i = 1; i <= 3; ++i) {
      a_->Exec(
          "INSERT INTO accounts (id, user_name, display_name, kind, password_hash, cash, created_at) "
          "VALUES ($1, $2, '', 3, 'h', 0, 0)",
          {std::int64_t{i}, std::string_view("p" + std::to_string(i))});
    }
    PgPresenceStore::Beat(*a_, "sa", "127.0.0.1:1");
    PgPresenceStore::Beat(*b_, "sb", "127.0.0.1:2");
  }
  // The server stopped beating long enough ago to count as dead.
  void Stale(const char* server) {
    a_->Exec("UPDATE servers SET beat_at = clock_timestamp() - interval '10 seconds' WHERE server_id = $1",
             {std::string_view(server)});
  }

  std::optional<ScratchStore> scratch_;
  std::unique_ptr<server::Database> db_;
  std::unique_ptr<PgConnection> a_, b_;
};

TEST_F(PgPresenceTest, AnAccountIsOnOneLiveServerAtATime) {
  PgPresenceStore sa(*a_), sb(*b_);
  EXPECT_TRUE(sa.Claim(1, "sa", 1));
  EXPECT_FALSE(sb.Claim(1, "sb", 1));
  EXPECT_TRUE(sa.Claim(1, "sa", 2));  // the same server signs it in again
  EXPECT_EQ(sb.OnlineAmong({1, 2, 3}), std::vector<std::int64_t>{1});

  // A release of an earlier claim leaves the later one alone.
  sa.Release(1, "sa", 1);
  EXPECT_FALSE(sb.Claim(1, "sb", 1));
  sa.Release(1, "sa", 2);
  EXPECT_TRUE(sb.Claim(1, "sb", 1));

  // A server that stopped beating holds nothing: its players count as offline and may sign in
  // elsewhere.
  EXPECT_TRUE(sa.Claim(2, "sa", 3));
  Stale("sa");
  EXPECT_EQ(sb.OnlineAmong({2}), std::vector<std::int64_t>{});
  EXPECT_TRUE(sb.Claim(2, "sb", 2));

  // The server's next beat finds that it was taken for dead (its server then claims its players
  // again), and it is alive again.
  EXPECT_FALSE(PgPresenceStore::Beat(*b_, "sb", "127.0.0.1:2"));
  PgPresenceStore::ReapDead(*b_, "sb");
  EXPECT_TRUE(PgPresenceStore::Beat(*a_, "sa", "127.0.0.1:1"));
  EXPECT_FALSE(sa.Claim(2, "sa", 4));
  EXPECT_TRUE(sa.Claim(3, "sa", 5));
}

TEST_F(PgPresenceTest, TwoServersClaimingOneAccountAtOnceCannotBothHaveIt) {
  PgPresenceStore sa(*a_), sb(*b_);
  for (std::int64_t account = 1; account <= 3; ++account) {
    std::atomic<int> won{0};
    store_test::AtOnce([&] { won += sa.Claim(account, "sa", account) ? 1 : 0; },
                       [&] { won += sb.Claim(account, "sb", account) ? 1 : 0; });
    EXPECT_EQ(won.load(), 1) << "account " << account;
  }
}

TEST_F(PgPresenceTest, ADeadServersPlayersAreSignedOutForEveryServerOnce) {
  PgConnection listener(scratch_->Location().Url());
  listener.ExecScript(("LISTEN \"" + PgPresenceStore::Channel(listener) + "\"").c_str());
  PgPresenceStore sa(*a_), sb(*b_);
  ASSERT_TRUE(sa.Claim(1, "sa", 1));
  ASSERT_TRUE(sa.Claim(2, "sa", 2));
  ASSERT_TRUE(sb.Claim(3, "sb", 1));
  sb.Publish({StoreNotice::Kind::SignedIn, "sb", 3, 0});

  EXPECT_EQ(PgPresenceStore::ReapDead(*b_, "sb"), 0);  // everyone alive
  Stale("sa");
  EXPECT_EQ(PgPresenceStore::ReapDead(*b_, "sb"), 2);
  EXPECT_EQ(PgPresenceStore::ReapDead(*b_, "sb"), 0);  // done once
  PgPresenceStore::Leave(*b_, "sb");                   // a clean stop signs out its own

  std::vector<std::string> heard;
  for (int i = 0; i < 50 && heard.size() < 4; ++i) {
    listener.ReadInput();
    while (auto n = listener.NextNotification(PgPresenceStore::Channel(listener))) heard.push_back(*n);
    if (heard.size() < 4) listener.Exec("SELECT pg_sleep(0.02)");
  }
  std::sort(heard.begin() + 1, heard.end());
  EXPECT_EQ(heard, (std::vector<std::string>{"i sb 3 0", "o sa 1 0", "o sa 2 0", "o sb 3 0"}));
  EXPECT_EQ(a_->Exec("SELECT count(*) FROM presence").Int64(0, 0), 0);
  EXPECT_EQ(a_->Exec("SELECT count(*) FROM servers").Int64(0, 0), 0);
}

}  // namespace
