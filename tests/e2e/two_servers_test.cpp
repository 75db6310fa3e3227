// Two real gallopra-server processes on one PostgreSQL store, with protocol-level clients: friends
// see each other come and go across the servers, an account is signed in on one server at a time,
// a server killed with SIGKILL shows its players offline to the other within five seconds, and a
// purse written through one server is what the other reports.
#include <gtest/gtest.h>

#include <iostream>
#include <optional>

#include "net/failure_codes.hpp"
#include "tests/e2e/child_process.hpp"
#include "tests/integration/friends_fixture.hpp"
#include "tests/support/scratch_store.hpp"

namespace {

using namespace friends_fixture;
namespace fs = std::filesystem;

// A gallopra-server process on the test store; SIGKILLed when dropped.
class ServerOnStore {
 public:
  ServerOnStore(const std::string& name, const server::StoreLocation& store) : dir_(name) {
    process_.emplace(std::vector<std::string>{GALLOPRA_SERVER_BINARY, "--data", dir_.Path().string(), "--port", "0",
                                              "--bind", "127.0.0.1", "--hash-iterations", "1000", "--workers", "2",
                                              "--store", store.Url(), "--log-level", "debug"},
                     dir_.Path() / "stdout");
    const auto port = e2e::WaitForLine(dir_.Path() / "log" / "gallopra-server.log",
                                       std::regex("Game server listening on 127\\.0\\.0\\.1 port ([0-9]+)"),
                                       std::chrono::seconds(60));
    port_ = port.empty() ? 0 : static_cast<std::uint16_t>(std::stoi(port));
  }
  ~ServerOnStore() {
    if (::testing::Test::HasFailure()) std::cerr << e2e::ReadAll(dir_.Path() / "log" / "gallopra-server.log");
  }
  ServerOnStore(const ServerOnStore&) = delete;
  ServerOnStore& operator=(const ServerOnStore&) = delete;
  std::uint16_t Port() const { return port_; }
  void Kill() { process_.reset(); }

 private:
  DataDir dir_;  // the shared test key pair, as every server behind one address has
  std::optional<e2e::Process> process_;
  std::uint16_t port_ = 0;
};

// The fixture's protocol steps, without its in-process server.
struct Steps : FriendsFixture {
  using FriendsFixture::Befriend;
  using FriendsFixture::OnlineFriends;
};

Player NewPlayer(std::uint16_t port, const std::string& name) {
  Player p{ConnectedClient(port), "", 0, name, "notfb", name};
  p->AddUser(name, "secret-" + name, "notfb", 50000, name);
  ExpectNext(*p, LoginSubjects::AddUserSuccess);
  return p;
}

// Signs `p` in on a new connection to `port`; returns the purse.
std::int64_t SignInOn(Player& p, std::uint16_t port) {
  p.client = ConnectedClient(port);
  p->Login(p.name, "secret-" + p.name);
  const Bytes success = ExpectNext(*p, LoginSubjects::LoginSuccess);
  if (success.empty()) return -1;
  net::MessageReader r(success);
  const auto cash = r.ReadInt64();
  p.accountId = r.ReadString();
  p.playerId = p->Raw().ID();
  return cash;
}

void SignOut(Player& p) {
  p->Send(LoginSubjects::LogoutUser);
  ExpectNext(*p, LoginSubjects::LogoutSuccess);
}

TEST(TwoServers, FriendsPresenceSignInAndPurseAcrossServersOnOnePostgres) {
  if (store_test::ScratchStore::PostgresUrl().empty()) {
    GTEST_SKIP() << "no PostgreSQL cluster (GALLOPRA_TEST_POSTGRES; scripts/with_postgres.sh starts one)";
  }
  store_test::ScratchStore store(store_test::Engine::Postgres);
  ServerOnStore a("two-a", store.Location());
  ServerOnStore b("two-b", store.Location());
  ASSERT_NE(a.Port(), 0);
  ASSERT_NE(b.Port(), 0);

  // Friends made on server A.
  Player alice = NewPlayer(a.Port(), "alice");
  Player bob = NewPlayer(a.Port(), "bob");
  SignInOn(alice, a.Port());
  SignInOn(bob, a.Port());
  Steps::Befriend(alice, bob);

  // Bob leaves A and comes to B: Alice on A sees him go and come.
  SignOut(bob);
  EXPECT_EQ(OneString(ExpectNext(*alice, F::FriendLoggedOut)), bob.accountId);
  EXPECT_EQ(SignInOn(bob, b.Port()), 50000);
  EXPECT_EQ(OneString(ExpectNext(*alice, F::FriendLoggedIn)), bob.Info());
  EXPECT_EQ(Steps::OnlineFriends(alice), (std::vector<std::vector<std::string>>{{bob.Info()}, {}}));

  // And Bob on B sees Alice go and come on A.
  SignOut(alice);
  EXPECT_EQ(OneString(ExpectNext(*bob, F::FriendLoggedOut)), alice.accountId);
  SignInOn(alice, a.Port());
  EXPECT_EQ(OneString(ExpectNext(*bob, F::FriendLoggedIn)), alice.Info());

  // Bob is on B: A refuses him as signed in already, as a second connection to one server is.
  {
    auto twin = ConnectedClient(a.Port());
    twin->Login("bob", "secret-bob");
    EXPECT_EQ(ExpectNext(*twin, LoginSubjects::LoginFailed), Code(net::LoginFailedCodes::AlreadySignedIn));
  }

  // A purse written through B is what A reports at the next sign-in.
  bob->UpdateCash("bob", 24680);
  SignOut(bob);  // the answer to a later request is the write's acknowledgement
  EXPECT_EQ(OneString(ExpectNext(*alice, F::FriendLoggedOut)), bob.accountId);
  EXPECT_EQ(SignInOn(bob, a.Port()), 24680);
  EXPECT_EQ(OneString(ExpectNext(*alice, F::FriendLoggedIn)), bob.Info());
  SignOut(bob);
  ExpectNext(*alice, F::FriendLoggedOut);

  // Bob on B, and B dies: Alice sees him offline within 5 s, and A signs him in then.
  SignInOn(bob, b.Port());
  ExpectNext(*alice, F::FriendLoggedIn);
  const auto killed = std::chrono::steady_clock::now();
  b.Kill();
  auto gone = alice->Next(std::chrono::seconds(5));
  const auto took = std::chrono::steady_clock::now() - killed;
  ASSERT_TRUE(gone) << "no FriendLoggedOut within 5 s of the SIGKILL";
  EXPECT_EQ(gone->Tag(), F::FriendLoggedOut);
  EXPECT_EQ(OneString(Bytes(gone->Payload().begin(), gone->Payload().end())), bob.accountId);
  EXPECT_LT(took, std::chrono::seconds(5));
  RecordProperty("offline_after_sigkill_ms",
                 static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(took).count()));
  EXPECT_EQ(SignInOn(bob, a.Port()), 24680);
}

}  // namespace
