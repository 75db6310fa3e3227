#include "server/store/pg_connection.hpp"

#include <gtest/gtest.h>

#include <stdexcept>

#include "tests/support/scratch_store.hpp"

namespace {

using server::PgConnection;
using store_test::ScratchStore;

class PgConnectionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (ScratchStore::PostgresUrl().empty()) GTEST_SKIP() << "no PostgreSQL cluster (GALLOPRA_TEST_POSTGRES)";
    scratch_.emplace(store_test::Engine::Postgres);
    admin_ = std::make_unique<PgConnection>(scratch_->Location().Url());
    admin_->ExecScript("CREATE TABLE notes (n bigint)");
  }
  // What a database restart or an operator does to a connection (waiting until it is gone).
  void Drop(PgConnection& c) {
    const auto pid = c.Exec("SELECT pg_backend_pid()").Int64(0, 0);
    admin_->Exec("SELECT pg_terminate_backend($1::integer, 5000)", {pid});
  }

  std::optional<ScratchStore> scratch_;
  std::unique_ptr<PgConnection> admin_;
};

TEST_F(PgConnectionTest, ADroppedConnectionIsOpenedAgainButNeverInTheMiddleOfATransaction) {
  PgConnection c(scratch_->Location().Url());
  Drop(c);
  EXPECT_THROW(c.Exec("SELECT 1"), std::runtime_error);  // the statement that finds it gone
  EXPECT_EQ(c.Exec("SELECT 1").Int64(0, 0), 1);          // the next one has a new connection

  {
    PgConnection::Transaction tx(c);
    c.Exec("INSERT INTO notes VALUES (1)");
    Drop(c);
    // The commit must fail: on a new connection it would "commit" an empty transaction.
    EXPECT_THROW(tx.Commit(), std::runtime_error);
  }
  EXPECT_EQ(c.Exec("SELECT count(*) FROM notes").Int64(0, 0), 0);
}

TEST_F(PgConnectionTest, TextsAreSentWholeAndNullsAsNull) {
  PgConnection c(scratch_->Location().Url());
  const auto r = c.Exec("SELECT $1::text, $2::text IS NULL, $3::bigint",
                        {std::string_view("it's \"quoted\" -- and long\xc3\xa9"), std::nullopt, std::int64_t{-42}});
  EXPECT_EQ(r.Text(0, 0), "it's \"quoted\" -- and long\xc3\xa9");
  EXPECT_EQ(r.Text(0, 1), "t");
  EXPECT_EQ(r.Int64(0, 2), -42);
  EXPECT_THROW(c.Exec("SELECT $1::text", {std::string_view("a\0b", 3)}), std::runtime_error);
}

}  // namespace
