// The friend plug-in of a real server, driven at protocol level: who asks is always the signed-in
// account, friendships come only from open requests (or the social directory), and friends hear
// of each other's sign-ins and sign-outs.
#include <gtest/gtest.h>

#include "net/failure_codes.hpp"
#include "net/friend_info.hpp"
#include "net/friend_subjects.hpp"
#include "net/login_subjects.hpp"
#include "net/message_reader.hpp"
#include "tests/support/test_client.hpp"
#include "tests/support/test_server.hpp"

namespace {

using namespace testing_support;
using net::LoginSubjects;
using C = net::FriendFailedCodes;
using F = net::FriendSubjects;

struct Player {
  std::unique_ptr<TestClient> client;
  std::string accountId;
  std::uint32_t playerId = 0;  // the connection id other riders see
  std::string name;            // the user name; a Facebook-linked account's is its Facebook id
  std::string fbId = "notfb";
  std::string displayName;
  std::string Info() const { return accountId + "_" + displayName + "_" + fbId; }
  TestClient& operator*() const { return *client; }
  TestClient* operator->() const { return client.get(); }
};

std::string OneString(const Bytes& payload) {
  net::MessageReader r(payload);
  return r.ReadString();
}

std::pair<std::string, bool> StringAndBool(const Bytes& payload) {
  net::MessageReader r(payload);
  auto text = r.ReadString();
  return {text, r.ReadBool()};
}

std::vector<std::vector<std::string>> Lists(const Bytes& payload) {
  net::MessageReader r(payload);
  std::vector<std::vector<std::string>> lists;
  while (r.Remaining() > 0) lists.push_back(r.ReadStrings());
  return lists;
}

Bytes Code(std::uint8_t code) { return {code}; }

class FriendPluginTest : public ::testing::Test {
 protected:
  explicit FriendPluginTest(bool web = false)
      : dir_("friends"), server_(dir_.Path(), [web](server::ServerSettings& s) {
          if (web) s.httpPort = 0;
          s.maxOpenFriendRequests = 3;
        }) {
    server_.Start();
  }

  Player SignedIn(const std::string& name, const std::string& fbId = "notfb", const std::string& displayName = "") {
    Player p{ConnectedClient(server_.Port()), "", 0, name, fbId, displayName.empty() ? name : displayName};
    p->AddUser(name, "secret-" + name, fbId, 50000, p.displayName);
    ExpectNext(*p, LoginSubjects::AddUserSuccess);
    SignIn(p);
    return p;
  }
  static void SignIn(Player& p) {
    p->Login(p.name, "secret-" + p.name, p.fbId);
    const Bytes success = ExpectNext(*p, LoginSubjects::LoginSuccess);
    net::MessageReader r(success);
    r.ReadInt64();
    p.accountId = r.ReadString();
    p.playerId = p->Raw().ID();
  }
  static void Ask(const Player& from, std::uint32_t playerId, const std::string& exInfo = "") {
    net::MessageWriter w;
    w.WriteUInt32(playerId).WriteString(exInfo);
    from->Send(F::FriendRequest, w);
  }
  static void AddMyFriends(const Player& from, std::vector<std::string> entries, const std::string& myInfo = "") {
    net::MessageWriter w;
    w.WriteStrings(entries).WriteString(myInfo);
    from->Send(F::AddMyFriends, w);
  }
  static void SendString(const Player& from, std::uint16_t tag, const std::string& text) {
    net::MessageWriter w;
    w.WriteString(text);
    from->Send(tag, w);
  }
  // Makes `a` and `b` friends through a request that b accepts.
  static void Befriend(const Player& a, const Player& b) {
    Ask(a, b.playerId);
    ExpectNext(*b, F::FriendRequest);
    ExpectNext(*a, F::RequestSuccess);
    AddMyFriends(b, {a.Info()});
    ExpectNext(*b, F::AcceptRequestSuccess);
    ExpectNext(*b, F::AddFriendSucessfully);
    ExpectNext(*a, F::AcceptRequestSuccess);
  }
  static bool Quiet(TestClient& c) {
    auto m = c.Next(std::chrono::milliseconds(200));
    if (m) ADD_FAILURE() << "unexpected message with tag " << m->Tag();
    return !m;
  }
  static std::vector<std::vector<std::string>> OnlineFriends(const Player& p) {
    SendString(p, F::GetOnlineFriends, "");
    return Lists(ExpectNext(*p, F::GetOnlineFriends));
  }

  DataDir dir_;
  TestServer server_;
};

TEST_F(FriendPluginTest, ARequestCarriesTheAskersOwnIdentityWhateverItClaims) {
  auto alice = SignedIn("Alice");
  auto bob = SignedIn("Bob");
  Ask(alice, bob.playerId, bob.accountId + "_Bob_notfb");  // claims to be Bob
  EXPECT_EQ(OneString(ExpectNext(*bob, F::FriendRequest)), alice.Info());
  EXPECT_EQ(OneString(ExpectNext(*alice, F::RequestSuccess)), bob.Info());
}

TEST_F(FriendPluginTest, RequestFailuresCarryTheirCodes) {
  auto alice = SignedIn("Alice");
  auto bob = SignedIn("Bob");
  auto carol = SignedIn("Carol");
  auto stranger = ConnectedClient(server_.Port());
  {
    net::MessageWriter w;
    w.WriteUInt32(bob.playerId).WriteString("1_Admin_notfb");
    stranger->Send(F::FriendRequest, w);
    EXPECT_EQ(ExpectNext(*stranger, F::RequestFailed), Code(C::NotSignedIn));
  }
  Ask(alice, bob.playerId);
  ExpectNext(*alice, F::RequestSuccess);
  ExpectNext(*bob, F::FriendRequest);

  struct Case {
    const char* what;
    const Player& from;
    std::uint32_t to;
    std::uint8_t code;
  };
  const Case cases[] = {
      {"nobody online with that id", alice, 60000, C::NoSuchPlayer},
      {"a connection that has not signed in", alice, stranger->Raw().ID(), C::NoSuchPlayer},
      {"the same request again", alice, bob.playerId, C::AlreadyAsked},
      {"the other way round", bob, alice.playerId, C::AlreadyAsked},
      {"oneself", carol, carol.playerId, C::Malformed},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Ask(c.from, c.to);
    EXPECT_EQ(ExpectNext(*c.from, F::RequestFailed), Code(c.code));
  }
  // A payload with a byte too many changes nothing and keeps the connection.
  net::MessageWriter w;
  w.WriteUInt32(carol.playerId).WriteString("").WriteByte(0);
  alice->Send(F::FriendRequest, w);
  EXPECT_EQ(ExpectNext(*alice, F::RequestFailed), Code(C::Malformed));
  EXPECT_TRUE(Quiet(*carol));
  EXPECT_TRUE(server_.LogContains("malformed FriendRequest from client " + std::to_string(alice.playerId)));
  // Friends already.
  AddMyFriends(bob, {alice.Info()});
  ExpectNext(*bob, F::AcceptRequestSuccess);
  ExpectNext(*bob, F::AddFriendSucessfully);
  ExpectNext(*alice, F::AcceptRequestSuccess);
  Ask(bob, alice.playerId);
  EXPECT_EQ(ExpectNext(*bob, F::RequestFailed), Code(C::AlreadyAsked));
}

TEST_F(FriendPluginTest, OpenRequestsPerAccountAreBounded) {
  auto alice = SignedIn("Alice");
  std::vector<Player> others;
  for (int i = 0; i < 4; ++i) others.push_back(SignedIn("Rider" + std::to_string(i)));
  for (int i = 0; i < 3; ++i) {
    Ask(alice, others[i].playerId);
    ExpectNext(*alice, F::RequestSuccess);
  }
  Ask(alice, others[3].playerId);
  EXPECT_EQ(ExpectNext(*alice, F::RequestFailed), Code(C::AlreadyAsked));
  EXPECT_TRUE(Quiet(*others[3]));
}

TEST_F(FriendPluginTest, OnlyAnOpenRequestMakesAFriendship) {
  auto alice = SignedIn("Alice");
  auto bob = SignedIn("Bob");
  auto mallory = SignedIn("Mallory");
  // No request from Alice yet; a forged MyInfo, a mangled entry and oneself change nothing either.
  AddMyFriends(mallory, {alice.Info(), "garbage", mallory.Info()}, bob.Info());
  EXPECT_TRUE(Quiet(*mallory));
  EXPECT_TRUE(Quiet(*alice));
  EXPECT_TRUE(server_.LogContains("sent it no open request"));

  Ask(alice, bob.playerId);
  ExpectNext(*bob, F::FriendRequest);
  ExpectNext(*alice, F::RequestSuccess);
  AddMyFriends(mallory, {alice.Info()});  // Alice asked Bob, not Mallory
  EXPECT_TRUE(Quiet(*mallory));

  AddMyFriends(bob, {alice.Info()});
  EXPECT_EQ(StringAndBool(ExpectNext(*bob, F::AcceptRequestSuccess)), std::make_pair(alice.Info(), true));
  ExpectNext(*bob, F::AddFriendSucessfully);
  EXPECT_EQ(StringAndBool(ExpectNext(*alice, F::AcceptRequestSuccess)), std::make_pair(bob.Info(), true));
  // The request is answered: accepting it again does nothing.
  AddMyFriends(bob, {alice.Info()});
  EXPECT_TRUE(Quiet(*bob));

  EXPECT_EQ(OnlineFriends(alice), (std::vector<std::vector<std::string>>{{bob.Info()}, {}}));
  EXPECT_EQ(OnlineFriends(mallory), (std::vector<std::vector<std::string>>{{}, {}}));
}

TEST_F(FriendPluginTest, FriendsHearOfSignInsSignOutsAndDisconnects) {
  auto alice = SignedIn("Alice");
  auto bob = SignedIn("Bob");
  auto carol = SignedIn("Carol");
  Befriend(alice, bob);

  bob->Send(LoginSubjects::LogoutUser);
  ExpectNext(*bob, LoginSubjects::LogoutSuccess);
  EXPECT_EQ(OneString(ExpectNext(*alice, F::FriendLoggedOut)), bob.accountId);
  EXPECT_EQ(OnlineFriends(alice), (std::vector<std::vector<std::string>>{{}, {bob.Info()}}));

  SignIn(bob);
  EXPECT_EQ(OneString(ExpectNext(*alice, F::FriendLoggedIn)), bob.Info());

  alice.client.reset();  // the connection ends
  EXPECT_EQ(OneString(ExpectNext(*bob, F::FriendLoggedOut)), alice.accountId);
  EXPECT_TRUE(Quiet(*carol));  // not a friend: hears nothing
}

TEST_F(FriendPluginTest, ListsSplitFriendsAndKeepUnderscoresInNames) {
  auto alice = SignedIn("Alice");
  auto fox = SignedIn("Red_Fox");
  auto owl = SignedIn("Owl");
  Befriend(fox, alice);
  Befriend(alice, owl);
  Ask(owl, fox.playerId);
  ExpectNext(*fox, F::FriendRequest);
  ExpectNext(*owl, F::RequestSuccess);
  owl.client.reset();
  ExpectNext(*alice, F::FriendLoggedOut);

  const auto online = OnlineFriends(alice);
  ASSERT_EQ(online.size(), 2u);
  EXPECT_EQ(online[0], std::vector<std::string>{fox.Info()});
  EXPECT_EQ(online[1], std::vector<std::string>{owl.Info()});
  EXPECT_EQ(net::ReadFriendInfo(online[0][0])->Name, "Red_Fox");

  // Online, offline, requests received, requests sent.
  fox->Send(F::GetAllFriends);
  EXPECT_EQ(Lists(ExpectNext(*fox, F::GetAllFriends)),
            (std::vector<std::vector<std::string>>{{alice.Info()}, {}, {owl.Info()}, {}}));

  auto stranger = ConnectedClient(server_.Port());
  stranger->Send(F::GetAllFriends);
  EXPECT_EQ(ExpectNext(*stranger, F::GetAllFriendsFailed), Code(C::NotSignedIn));
  net::MessageWriter w;
  w.WriteString("");
  stranger->Send(F::GetOnlineFriends, w);
  EXPECT_EQ(ExpectNext(*stranger, F::GetAllFriendsFailed), Code(C::NotSignedIn));
}

TEST_F(FriendPluginTest, AcceptDeclineAndRemoveAnswerWithTheirCodes) {
  auto alice = SignedIn("Alice");
  auto bob = SignedIn("Bob");
  auto carol = SignedIn("Carol");
  auto stranger = ConnectedClient(server_.Port());
  struct Case {
    const char* what;
    std::uint16_t tag;
    std::uint16_t failed;
  };
  const Case cases[] = {{"accept", F::AcceptRequest, F::AcceptRequestFailed},
                        {"decline", F::DeclineRequest, F::DeclineRequestFailed},
                        {"remove", F::RemoveFriend, F::RemoveFriendFailed}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    net::MessageWriter w;
    w.WriteString(alice.Info());
    stranger->Send(c.tag, w);
    EXPECT_EQ(ExpectNext(*stranger, c.failed), Code(C::NotSignedIn));
    SendString(carol, c.tag, alice.Info());  // nothing between them
    EXPECT_EQ(ExpectNext(*carol, c.failed), Code(C::Malformed));
    SendString(carol, c.tag, "no entry");
    EXPECT_EQ(ExpectNext(*carol, c.failed), Code(C::Malformed));
  }

  Ask(alice, bob.playerId);
  ExpectNext(*bob, F::FriendRequest);
  ExpectNext(*alice, F::RequestSuccess);
  Ask(carol, bob.playerId);
  ExpectNext(*bob, F::FriendRequest);
  ExpectNext(*carol, F::RequestSuccess);

  SendString(bob, F::DeclineRequest, carol.Info());
  EXPECT_EQ(StringAndBool(ExpectNext(*bob, F::DeclineRequestSuccess)).first, carol.Info());
  SendString(bob, F::AcceptRequest, carol.Info());  // declined: nothing to accept
  EXPECT_EQ(ExpectNext(*bob, F::AcceptRequestFailed), Code(C::Malformed));

  SendString(bob, F::AcceptRequest, alice.Info());
  EXPECT_EQ(StringAndBool(ExpectNext(*bob, F::AcceptRequestSuccess)), std::make_pair(alice.Info(), true));
  EXPECT_EQ(StringAndBool(ExpectNext(*alice, F::AcceptRequestSuccess)), std::make_pair(bob.Info(), true));

  SendString(alice, F::RemoveFriend, bob.Info());
  EXPECT_EQ(StringAndBool(ExpectNext(*alice, F::RemoveFriendSuccess)), std::make_pair(bob.Info(), true));
  SendString(alice, F::RemoveFriend, bob.Info());
  EXPECT_EQ(ExpectNext(*alice, F::RemoveFriendFailed), Code(C::Malformed));
  EXPECT_EQ(OnlineFriends(bob), (std::vector<std::vector<std::string>>{{}, {}}));
}

class FacebookFriendsTest : public FriendPluginTest {
 protected:
  FacebookFriendsTest() : FriendPluginTest(true) {}
};

TEST_F(FacebookFriendsTest, FriendsOfTheSocialDirectoryWithAnAccountAreAdded) {
  // 100001 and 100002 are friends in the directory's default seed; 999999 is nobody there.
  auto amira = SignedIn("100001", "100001", "Amira Stone");
  auto plain = SignedIn("Plain");
  AddMyFriends(amira, {"100002_Bruno Vale_FbLogin"});  // Bruno has no account yet
  EXPECT_TRUE(Quiet(*amira));

  auto bruno = SignedIn("100002", "100002", "Bruno Vale");
  AddMyFriends(amira, {"100002_Bruno Vale_FbLogin", "999999_Nobody_FbLogin"});
  EXPECT_EQ(StringAndBool(ExpectNext(*amira, F::AcceptRequestSuccess)), std::make_pair(bruno.Info(), true));
  ExpectNext(*amira, F::AddFriendSucessfully);
  EXPECT_EQ(StringAndBool(ExpectNext(*bruno, F::AcceptRequestSuccess)), std::make_pair(amira.Info(), true));

  // A player without a Facebook link cannot claim directory friends.
  AddMyFriends(plain, {"100002_Bruno Vale_FbLogin"});
  EXPECT_TRUE(Quiet(*plain));
  EXPECT_TRUE(Quiet(*bruno));
}

}  // namespace
