#include <gtest/gtest.h>

#include <thread>

#include "net/login_subjects.hpp"
#include "net/message_reader.hpp"
#include "server/store/account_store.hpp"
#include "server/store/database.hpp"
#include "tests/support/test_client.hpp"
#include "tests/support/test_server.hpp"

namespace {

using namespace testing_support;
using net::LoginSubjects;

struct LoginReply {
  std::int64_t cash = -1;
  std::string recordId;
};

class ServerLoginTest : public ::testing::Test {
 protected:
  ServerLoginTest() : dir_("login"), server_(dir_.Path()) { server_.Start(); }

  std::unique_ptr<TestClient> Connected() { return ConnectedClient(server_.Port()); }

  // Expects exactly the reply `tag` next and returns its payload.
  static Bytes Expect(TestClient& c, std::uint16_t tag) { return ExpectNext(c, tag); }

  static void ExpectCode(TestClient& c, std::uint16_t tag, std::uint8_t code) {
    EXPECT_EQ(Expect(c, tag), Bytes{code}) << "tag " << tag;
  }

  static LoginReply ExpectLoginSuccess(TestClient& c) {
    const Bytes payload = Expect(c, LoginSubjects::LoginSuccess);
    LoginReply reply;
    try {
      net::MessageReader r(payload);
      reply.cash = r.ReadInt64();
      reply.recordId = r.ReadString();
      EXPECT_EQ(r.Remaining(), 0u);
    } catch (const std::exception& e) {
      ADD_FAILURE() << "bad LoginSuccess: " << e.what();
    }
    return reply;
  }

  // Creates an account and expects success.
  void Create(const std::string& name, const std::string& password, const std::string& fbId = "notfb",
              std::int64_t cash = 50000) {
    auto c = Connected();
    c->AddUser(name, password, fbId, cash);
    EXPECT_EQ(Expect(*c, LoginSubjects::AddUserSuccess), Bytes{});
  }

  void RestartServer() {
    server_.Stop();
    server_.Start();
  }

  DataDir dir_;
  TestServer server_;
};

TEST_F(ServerLoginTest, CreatesAccountsOfEachKindWithTheServersStartingPurse) {
  struct Case {
    std::string name, fbId;
    std::int64_t askedCash, cash;
    server::AccountKind kind;
  };
  const std::vector<Case> cases = {
      {"Guest1234567", "notfb", 50000, 50000, server::AccountKind::Guest},
      {"alice", "notfb", 50000, 50000, server::AccountKind::Personal},
      {"10203040", "10203040", 100000, 100000, server::AccountKind::Facebook},
      // The purse a request asks for is ignored.
      {"mallory", "notfb", 999999999, 50000, server::AccountKind::Personal},
  };
  for (const auto& c : cases) {
    Create(c.name, "pw-" + c.name, c.fbId, c.askedCash);
    auto client = Connected();
    client->Login(c.name, "pw-" + c.name, c.fbId == "notfb" ? "notFb" : c.fbId);
    const auto reply = ExpectLoginSuccess(*client);
    EXPECT_EQ(reply.cash, c.cash) << c.name;
    EXPECT_FALSE(reply.recordId.empty());
    const auto account = server_.Get().Context().database.RunNow(
        [&](server::Store& store) { return store.Accounts().FindByName(c.name); });
    ASSERT_TRUE(account);
    EXPECT_EQ(account->kind, c.kind) << c.name;
    EXPECT_EQ(std::to_string(account->id), reply.recordId);
    // Only a salted slow hash is kept.
    EXPECT_TRUE(account->passwordHash.starts_with("$pbkdf2-sha256$1000$"));
    EXPECT_EQ(account->passwordHash.find("pw-"), std::string::npos);
  }
  for (const auto& line : server_.LogLines()) EXPECT_EQ(line.find("pw-"), std::string::npos) << line;
}

TEST_F(ServerLoginTest, RefusesATakenNameALinkedFacebookIdAndMalformedRequests) {
  Create("alice", "secret");
  auto c = Connected();
  c->AddUser("ALICE", "other");
  ExpectCode(*c, LoginSubjects::AddUserFailed, 1);

  // A Facebook id linked to an account under another name (e.g. one made before names had to
  // be the id) cannot be linked again.
  server_.Get().Context().database.RunNow([](server::Store& store) {
    server::Account a;
    a.userName = "old-name";
    a.displayName = "Ali";
    a.kind = server::AccountKind::Facebook;
    a.fbId = "555";
    a.passwordHash = "x";
    a.cash = 1;
    return store.Accounts().Create(a);
  });
  c->AddUser("555", "pw", "555", 100000);
  ExpectCode(*c, LoginSubjects::AddUserFailed, 5);

  net::MessageWriter truncated;
  truncated.WriteString("bob").WriteBytes(Encrypt("pw"));
  c->Send(LoginSubjects::AddUser, truncated);
  ExpectCode(*c, LoginSubjects::AddUserFailed, 0);

  net::MessageWriter undecryptable;
  undecryptable.WriteString("bob").WriteBytes(Bytes(512, 7)).WriteString("notfb").WriteInt64(50000).WriteString("bob");
  c->Send(LoginSubjects::AddUser, undecryptable);
  ExpectCode(*c, LoginSubjects::AddUserFailed, 0);

  c->AddUser("9lives", "pw");  // the game never sends names that begin with a digit
  ExpectCode(*c, LoginSubjects::AddUserFailed, 0);

  c->AddUser("ali\u202ece", "pw");  // a right-to-left override: looks like "aliec"
  ExpectCode(*c, LoginSubjects::AddUserFailed, 6);

  net::MessageWriter badLogin;
  badLogin.WriteString("alice");
  c->Send(LoginSubjects::LoginUser, badLogin);
  ExpectCode(*c, LoginSubjects::LoginFailed, 0);
}

TEST_F(ServerLoginTest, AWrongPasswordAnUnknownNameAndAnUndecryptableCiphertextGetTheSameReply) {
  Create("alice", "secret");
  auto c = Connected();
  c->Login("alice", "Secret");
  ExpectCode(*c, LoginSubjects::LoginFailed, 1);
  c->Login("nobody", "secret");
  ExpectCode(*c, LoginSubjects::LoginFailed, 1);
  for (const Bytes& junk : {Bytes(512, 0x42), Bytes(3, 1), Bytes{}}) {
    net::MessageWriter w;
    w.WriteString("alice").WriteBytes(junk).WriteString("notFb");
    c->Send(LoginSubjects::LoginUser, w);
    ExpectCode(*c, LoginSubjects::LoginFailed, 1);
  }
  c->Login("alice", "secret");
  ExpectLoginSuccess(*c);
}

TEST_F(ServerLoginTest, OneAccountIsSignedInOnOneConnectionAtATime) {
  Create("alice", "secret");
  auto first = Connected();
  auto second = Connected();
  EXPECT_NE(first->Raw().ID(), second->Raw().ID());
  first->Login("alice", "secret");
  ExpectLoginSuccess(*first);

  second->Login("alice", "secret");
  ExpectCode(*second, LoginSubjects::LoginFailed, 3);
  // A wrong password still gets code 1: code 3 is only for someone who knows the password.
  second->Login("alice", "wrong");
  ExpectCode(*second, LoginSubjects::LoginFailed, 1);

  // Signing in again on the same connection is confirmed without a new purse.
  first->Login("alice", "secret");
  EXPECT_EQ(Expect(*first, LoginSubjects::LoginSuccessAlready), Bytes{});

  // Signing out frees the account.
  first->Send(LoginSubjects::LogoutUser);
  EXPECT_EQ(Expect(*first, LoginSubjects::LogoutSuccess), Bytes{});
  second->Login("alice", "secret");
  ExpectLoginSuccess(*second);

  // So does dropping the connection.
  second->Raw().Disconnect();
  bool signedIn = false;
  for (int attempt = 0; attempt < 50 && !signedIn; ++attempt) {
    first->Login("alice", "secret");
    auto m = first->Next();
    ASSERT_TRUE(m);
    signedIn = m->Tag() == LoginSubjects::LoginSuccess;
    if (!signedIn) std::this_thread::sleep_for(20ms);
  }
  EXPECT_TRUE(signedIn);
}

TEST_F(ServerLoginTest, UpdateCashChangesOnlyTheSignedInAccountsOwnPurse) {
  Create("alice", "a-pw");
  Create("bob", "b-pw");
  auto alice = Connected();
  auto bob = Connected();

  alice->UpdateCash("alice", 1);  // not signed in yet: refused
  alice->Login("alice", "a-pw");
  EXPECT_EQ(ExpectLoginSuccess(*alice).cash, 50000);
  bob->Login("bob", "b-pw");
  ExpectLoginSuccess(*bob);

  alice->UpdateCash("Alice", 777);  // own name, other spelling of case
  alice->UpdateCash("bob", 0);      // someone else's purse: refused
  alice->UpdateCash("alice", -5);   // negative: refused
  net::MessageWriter truncated;
  truncated.WriteString("alice");
  alice->Send(LoginSubjects::UpdateCash, truncated);
  // The sign-out reply comes after every earlier request of this connection was handled.
  alice->Send(LoginSubjects::LogoutUser);
  Expect(*alice, LoginSubjects::LogoutSuccess);
  alice->Login("alice", "a-pw");
  EXPECT_EQ(ExpectLoginSuccess(*alice).cash, 777);
  bob->Send(LoginSubjects::LogoutUser);
  Expect(*bob, LoginSubjects::LogoutSuccess);
  bob->Login("bob", "b-pw");
  EXPECT_EQ(ExpectLoginSuccess(*bob).cash, 50000);
  EXPECT_TRUE(server_.LogContains("which is not signed in; refused"));
  EXPECT_TRUE(server_.LogContains("names \"bob\" but it is signed in as \"alice\"; refused"));
  EXPECT_TRUE(server_.LogContains("negative purse"));
}

TEST_F(ServerLoginTest, ThePurseSurvivesARestart) {
  Create("alice", "a-pw");
  {
    auto c = Connected();
    c->Login("alice", "a-pw");
    ExpectLoginSuccess(*c);
    c->UpdateCash("alice", 12345);  // a spend: the server takes it as it is
    c->Send(LoginSubjects::LogoutUser);
    Expect(*c, LoginSubjects::LogoutSuccess);
  }
  RestartServer();
  auto c = Connected();
  c->Login("alice", "a-pw");
  EXPECT_EQ(ExpectLoginSuccess(*c).cash, 12345);
}

TEST_F(ServerLoginTest, LimitsFailedSignInsPerAccount) {
  Create("alice", "a-pw");
  auto c = Connected();
  for (int i = 0; i < 5; ++i) {
    c->Login("alice", "guess" + std::to_string(i));
    ExpectCode(*c, LoginSubjects::LoginFailed, 1);
  }
  // Now even the right password is refused for a while, with the "could not process" code.
  c->Login("alice", "a-pw");
  ExpectCode(*c, LoginSubjects::LoginFailed, 2);
  EXPECT_TRUE(server_.LogContains("too many failed attempts"));
  // Other accounts are not affected.
  Create("bob", "b-pw");
  c->Login("bob", "b-pw");
  ExpectLoginSuccess(*c);
}

// Wrong passwords sent on many connections at once count as they arrive, not as they finish.
TEST_F(ServerLoginTest, LimitsFailedSignInsSentInParallel) {
  Create("alice", "a-pw");
  std::vector<std::unique_ptr<TestClient>> clients;
  for (int i = 0; i < 20; ++i) clients.push_back(Connected());
  for (auto& c : clients) c->Login("alice", "guess");
  int hashed = 0, refused = 0;
  for (auto& c : clients) {
    const Bytes code = Expect(*c, LoginSubjects::LoginFailed);
    hashed += code == Bytes{1};
    refused += code == Bytes{2};
  }
  EXPECT_EQ(hashed, 5);
  EXPECT_EQ(refused, 15);
}

// What a client sends over and over costs a few log lines, and what it sends cannot start one.
TEST_F(ServerLoginTest, AClientCannotFloodOrForgeTheLog) {
  auto c = Connected();
  const std::size_t before = server_.LogLines().size();
  for (int i = 0; i < 3000; ++i) c->UpdateCash("alice", 1);  // not signed in: refused each time
  c->Login("x\n2026-12-24T10:00:00.000Z INFO  client 9 signed in as \"admin\"", "pw");
  Expect(*c, LoginSubjects::LoginFailed);
  const auto lines = server_.LogLines();
  EXPECT_LT(lines.size() - before, 30u);
  for (const auto& line : lines) EXPECT_EQ(line.find('\n'), std::string::npos) << line;
}

// A burst of sign-ins runs on the workers; another connection's requests are answered meanwhile.
TEST_F(ServerLoginTest, ManyClientsSignInAtOnce) {
  constexpr int kClients = 12;
  for (int i = 0; i < kClients; ++i) Create("rider" + std::to_string(i), "pw" + std::to_string(i));
  std::vector<std::unique_ptr<TestClient>> clients;
  for (int i = 0; i < kClients; ++i) clients.push_back(Connected());
  for (int i = 0; i < kClients; ++i)
    clients[static_cast<std::size_t>(i)]->Login("rider" + std::to_string(i), "pw" + std::to_string(i));
  auto other = Connected();
  other->Send(LoginSubjects::LogoutUser);
  Expect(*other, LoginSubjects::LogoutSuccess);
  for (auto& c : clients) ExpectLoginSuccess(*c);
}

}  // namespace
