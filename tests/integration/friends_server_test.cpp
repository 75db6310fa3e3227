// The friend plug-in of a real server, driven at protocol level: who asks is always the signed-in
// account, friendships come only from open requests (or the social directory), and friends hear
// of each other's sign-ins and sign-outs.
#include <gtest/gtest.h>

#include "tests/integration/friends_fixture.hpp"

namespace {

using namespace friends_fixture;

class FriendPluginTest : public FriendsFixture {
 protected:
  // The base constructor already starts the server, so settings have to go in through this
  // callback. A limit of three open requests lets the bounding test reach it with four other
  // players.
  explicit FriendPluginTest(bool web = false)
      : FriendsFixture("friends", [web](server::ServerSettings& s) {
          if (web) s.httpPort = 0;
          s.maxOpenFriendRequests = 3;
        }) {}
};

TEST_F(FriendPluginTest, ARequestCarriesTheAskersOwnIdentityWhateverItClaims) {
  auto alice = SignedIn("Alice");
  auto bob = SignedIn("Bob");
  // The server must ignore this text and build the entry from Alice's own sign-in, for the
  // receiver as well as for the log of who asked.
  Ask(alice, bob.playerId, bob.accountId + "_Bob_notfb");  // claims to be Bob
  EXPECT_EQ(OneString(ExpectNext(*bob, F::FriendRequest)), alice.Info());
  EXPECT_EQ(OneString(ExpectNext(*alice, F::RequestSuccess)), bob.Info());
}

TEST_F(FriendPluginTest, RequestFailuresCarryTheirCodes) {
  auto alice = SignedIn("Alice");
  auto bob = SignedIn("Bob");
  auto carol = SignedIn("Carol");
  // Stays connected without signing in, so it serves both as a sender that is refused and as a
  // target that does not count as a player.
  auto stranger = ConnectedClient(server_.Port());
  {
    net::MessageWriter w;
    w.WriteUInt32(bob.playerId).WriteString("1_Admin_notfb");
    stranger->Send(F::FriendRequest, w);
    EXPECT_EQ(ExpectNext(*stranger, F::RequestFailed), Code(C::NotSignedIn));
  }
  // Leaves a request from Alice to Bob open. The two AlreadyAsked cases in the table below depend
  // on it.
  Ask(alice, bob.playerId);
  ExpectNext(*alice, F::RequestSuccess);
  ExpectNext(*bob, F::FriendRequest);

  struct Case {
    const char* what;
    // A reference, because Player owns its client through a unique_ptr and cannot be copied into
    // the table.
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
  // Carol was named as the target in the malformed request, so her silence shows that it was
  // dropped whole and not carried out up to the extra byte.
  EXPECT_TRUE(Quiet(*carol));
  EXPECT_TRUE(server_.LogContains("malformed FriendRequest from client " + std::to_string(alice.playerId)));
  // Friends already.
  AddMyFriends(bob, {alice.Info()});
  ExpectNext(*bob, F::AcceptRequestSuccess);
  ExpectNext(*bob, F::AddFriendSucessfully);
  ExpectNext(*alice, F::AcceptRequestSuccess);
  // An existing friendship is refused with the same code as a request that is still open.
  Ask(bob, alice.playerId);
  EXPECT_EQ(ExpectNext(*bob, F::RequestFailed), Code(C::AlreadyAsked));
}

TEST_F(FriendPluginTest, OpenRequestsPerAccountAreBounded) {
  auto alice = SignedIn("Alice");
  std::vector<Player> others;
  // One rider more than the limit of three set in the fixture.
  for (int i = 0; i < 4; ++i) others.push_back(SignedIn("Rider" + std::to_string(i)));
  for (int i = 0; i < 3; ++i) {
    Ask(alice, others[i].playerId);
    ExpectNext(*alice, F::RequestSuccess);
  }
  // None of the three earlier requests was answered, so they all still count. The fourth gets
  // AlreadyAsked although this rider was never asked: the code also stands for a full quota.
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
  // AddMyFriends sends no failure message for entries it rejects, so the log is where the refusal
  // can be seen.
  EXPECT_TRUE(server_.LogContains("sent it no open request"));

  Ask(alice, bob.playerId);
  ExpectNext(*bob, F::FriendRequest);
  ExpectNext(*alice, F::RequestSuccess);
  AddMyFriends(mallory, {alice.Info()});  // Alice asked Bob, not Mallory
  EXPECT_TRUE(Quiet(*mallory));

  AddMyFriends(bob, {alice.Info()});
  // Each side is told of the other: Bob's answer carries Alice's entry and hers carries his, both
  // with the flag set.
  EXPECT_EQ(StringAndBool(ExpectNext(*bob, F::AcceptRequestSuccess)), std::make_pair(alice.Info(), true));
  ExpectNext(*bob, F::AddFriendSucessfully);
  EXPECT_EQ(StringAndBool(ExpectNext(*alice, F::AcceptRequestSuccess)), std::make_pair(bob.Info(), true));
  // The request is answered: accepting it again does nothing.
  AddMyFriends(bob, {alice.Info()});
  EXPECT_TRUE(Quiet(*bob));

  // The first list holds friends who are online, the second those who are offline. Mallory's two
  // empty lists show that her attempts left no friendship behind.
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
  // The friendship outlives the sign-out; Bob only moves from the online list to the offline one.
  EXPECT_EQ(OnlineFriends(alice), (std::vector<std::vector<std::string>>{{}, {bob.Info()}}));

  // Signs in again on the connection that was just logged out, which the server must allow.
  SignIn(bob);
  EXPECT_EQ(OneString(ExpectNext(*alice, F::FriendLoggedIn)), bob.Info());

  // No LogoutUser is sent, so the server has to notice the closed connection by itself. The ids
  // stay in the Player, which is why alice.accountId can still be compared afterwards.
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
  // Left unanswered on purpose, so that it shows up among the requests Fox has received further
  // down.
  Ask(owl, fox.playerId);
  ExpectNext(*fox, F::FriendRequest);
  ExpectNext(*owl, F::RequestSuccess);
  owl.client.reset();
  // Alice is Owl's friend and hears of the disconnect. Waiting for it also makes sure the server
  // has dealt with the disconnect before the lists are asked for.
  ExpectNext(*alice, F::FriendLoggedOut);

  const auto online = OnlineFriends(alice);
  ASSERT_EQ(online.size(), 2u);
  EXPECT_EQ(online[0], std::vector<std::string>{fox.Info()});
  EXPECT_EQ(online[1], std::vector<std::string>{owl.Info()});
  // In an entry such as 2_Red_Fox_notfb, taking the text between the first two underscores would
  // give only Red. The name has to run up to the last underscore.
  EXPECT_EQ(net::ReadFriendInfo(online[0][0])->Name, "Red_Fox");

  // Online, offline, requests received, requests sent.
  fox->Send(F::GetAllFriends);
  // Owl's request is still listed although Owl has gone offline, so an open request does not
  // depend on the asker's connection.
  EXPECT_EQ(Lists(ExpectNext(*fox, F::GetAllFriends)),
            (std::vector<std::vector<std::string>>{{alice.Info()}, {}, {owl.Info()}, {}}));

  auto stranger = ConnectedClient(server_.Port());
  stranger->Send(F::GetAllFriends);
  EXPECT_EQ(ExpectNext(*stranger, F::GetAllFriendsFailed), Code(C::NotSignedIn));
  net::MessageWriter w;
  w.WriteString("");
  stranger->Send(F::GetOnlineFriends, w);
  // Both list requests report failure under the same subject, GetAllFriendsFailed.
  EXPECT_EQ(ExpectNext(*stranger, F::GetAllFriendsFailed), Code(C::NotSignedIn));
}

TEST_F(FriendPluginTest, AcceptDeclineAndRemoveAnswerWithTheirCodes) {
  auto alice = SignedIn("Alice");
  auto bob = SignedIn("Bob");
  auto carol = SignedIn("Carol");
  auto stranger = ConnectedClient(server_.Port());
  // Pairs each request subject with the subject its failure comes back under.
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
    // Text that is no entry gets the same code as a well-formed entry with nothing behind it, so a
    // client cannot tell the two apart by the code.
    SendString(carol, c.tag, "no entry");
    EXPECT_EQ(ExpectNext(*carol, c.failed), Code(C::Malformed));
  }

  // Bob gets two open requests, one to decline and one to accept, so that declining Carol's can be
  // shown to leave Alice's alone.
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
  // Alice did the removing, yet Bob's lists are empty too: a removal ends the friendship for both
  // sides.
  EXPECT_EQ(OnlineFriends(bob), (std::vector<std::vector<std::string>>{{}, {}}));
}

// Runs the same server with its httpPort set, which the other friend tests leave at the fixture's
// default.
class FacebookFriendsTest : public FriendPluginTest {
 protected:
  FacebookFriendsTest() : FriendPluginTest(true) {}
};

TEST_F(FacebookFriendsTest, FriendsOfTheSocialDirectoryWithAnAccountAreAdded) {
  // 100001 and 100002 are friends in the directory's default seed; 999999 is nobody there.
  auto amira = SignedIn("100001", "100001", "Amira Stone");
  auto plain = SignedIn("Plain");
  // These entries begin with a Facebook id where Info() puts the account id, and end in FbLogin.
  AddMyFriends(amira, {"100002_Bruno Vale_FbLogin"});  // Bruno has no account yet
  EXPECT_TRUE(Quiet(*amira));

  auto bruno = SignedIn("100002", "100002", "Bruno Vale");
  // The unknown id is skipped without spoiling the rest of the list. Bruno becomes a friend
  // although no request was ever open between the two.
  AddMyFriends(amira, {"100002_Bruno Vale_FbLogin", "999999_Nobody_FbLogin"});
  EXPECT_EQ(StringAndBool(ExpectNext(*amira, F::AcceptRequestSuccess)), std::make_pair(bruno.Info(), true));
  ExpectNext(*amira, F::AddFriendSucessfully);
  EXPECT_EQ(StringAndBool(ExpectNext(*bruno, F::AcceptRequestSuccess)), std::make_pair(amira.Info(), true));

  // A player without a Facebook link cannot claim directory friends.
  AddMyFriends(plain, {"100002_Bruno Vale_FbLogin"});
  // Bruno has an account by now, so it is the missing link on Plain's side that stops this.
  EXPECT_TRUE(Quiet(*plain));
  EXPECT_TRUE(Quiet(*bruno));
}

}  // namespace
