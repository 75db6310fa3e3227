// Two servers on one store, as an operator runs several behind one address: what one server
// stores, the other serves.
#include <gtest/gtest.h>

#include "net/login_subjects.hpp"
#include "net/message_reader.hpp"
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

}  // namespace
