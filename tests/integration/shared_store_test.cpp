// Two servers on one store, as an operator runs several behind one address: what one server
// stores, the other serves.
#include <gtest/gtest.h>

#include "net/login_subjects.hpp"
#include "net/message_reader.hpp"
#include "server/store/pg_connection.hpp"
#include "server/store/pg_presence_store.hpp"
#include "tests/support/scratch_store.hpp"
#include "tests/support/test_client.hpp"
#include "tests/support/test_server.hpp"

namespace {

using namespace testing_support;
using net::LoginSubjects;

class SharedStoreTest : public store_test::EngineTest {
 protected:
  std::unique_ptr<TestServer> ServerOn(DataDir& dir) {
    auto server =
        std::make_unique<TestServer>(dir.Path(), [this](server::ServerSettings& s) { s.store = scratch_->Location(); });
    server->Start();
    return server;
  }
  static std::int64_t SignedInPurse(std::uint16_t port, const std::string& name) {
    auto c = ConnectedClient(port);
    c->Login(name, "pw");
    const Bytes payload = ExpectNext(*c, LoginSubjects::LoginSuccess);
    if (payload.empty()) return -1;
    return net::MessageReader(payload).ReadInt64();
  }
};

TEST_P(SharedStoreTest, AnAccountMadeOnOneServerSignsInOnTheOtherWithItsPurse) {
  db_.reset();  // the servers open the store themselves
  DataDir dirA("shared-a"), dirB("shared-b");
  auto a = ServerOn(dirA);
  auto b = ServerOn(dirB);

  auto maker = ConnectedClient(a->Port());
  maker->AddUser("alice", "pw");
  EXPECT_EQ(ExpectNext(*maker, LoginSubjects::AddUserSuccess), Bytes{});
  // The same name asked of the other server is taken.
  auto twin = ConnectedClient(b->Port());
  twin->AddUser("ALICE", "pw");
  EXPECT_EQ(ExpectNext(*twin, LoginSubjects::AddUserFailed).size(), 1u);

  EXPECT_EQ(SignedInPurse(b->Port(), "alice"), 50000);
  auto player = ConnectedClient(a->Port());
  player->Login("alice", "pw");
  ExpectNext(*player, LoginSubjects::LoginSuccess);
  player->UpdateCash("alice", 12345);
  // The write is done before the server answers the next message of the same connection.
  player->Send(LoginSubjects::LogoutUser);
  ExpectNext(*player, LoginSubjects::LogoutSuccess);
  EXPECT_EQ(SignedInPurse(b->Port(), "alice"), 12345);

  // The log names the store, never its password (the test cluster's URL has one).
  const std::string url = scratch_->Location().Url();
  const auto at = url.find('@');
  const auto colon = url.rfind(':', at);
  const std::string password =
      at != std::string::npos && colon > url.find("://") + 2 ? url.substr(colon + 1, at - colon - 1) : "";
  for (auto* server : {a.get(), b.get()}) {
    EXPECT_TRUE(server->LogContains("accounts are kept in the "));
    if (password.empty()) continue;
    for (const auto& line : server->LogLines()) EXPECT_EQ(line.find(password), std::string::npos) << line;
  }
}

STORE_TEST_ON_BOTH_ENGINES(SharedStoreTest);

// A server the others took for dead (it could not beat for over 3 s) claims its players again
// when it beats again, so that no other server signs them in twice.
TEST(SharedPostgresStore, AServerTakenForDeadClaimsItsPlayersAgain) {
  if (store_test::ScratchStore::PostgresUrl().empty()) GTEST_SKIP() << "no PostgreSQL cluster (GALLOPRA_TEST_POSTGRES)";
  store_test::ScratchStore store(store_test::Engine::Postgres);
  DataDir dir("revived");
  TestServer server(dir.Path(), [&store](server::ServerSettings& s) { s.store = store.Location(); });
  server.Start();
  auto c = ConnectedClient(server.Port());
  c->AddUser("alice", "pw");
  ExpectNext(*c, LoginSubjects::AddUserSuccess);
  c->Login("alice", "pw");
  ExpectNext(*c, LoginSubjects::LoginSuccess);

  server::PgConnection other(store.Location().Url());
  auto rows = [&other] { return other.Exec("SELECT count(*) FROM presence").Int64(0, 0); };
  ASSERT_EQ(rows(), 1);
  // What another server does to one whose heartbeat is old.
  other.Exec("UPDATE servers SET beat_at = clock_timestamp() - interval '1 minute'");
  server::PgPresenceStore::Beat(other, "other", "127.0.0.1:9");
  server::PgPresenceStore::ReapDead(other, "other");
  ASSERT_EQ(rows(), 0);
  // Its next beats (one a second) claim Alice again.
  for (int i = 0; i < 100 && rows() == 0; ++i) other.Exec("SELECT pg_sleep(0.05)");
  EXPECT_EQ(rows(), 1);
  server::PgPresenceStore presence(other);
  EXPECT_FALSE(presence.Claim(1, "other", 1));
}

}  // namespace
