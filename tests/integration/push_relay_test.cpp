// Pushed notifications end to end in one process: a channel token for the right password, the
// relay that takes a signed-in player's notification to a friend, and the push channel that hands
// it to that friend's device (the local push SDK) and to no other.
#include <httplib.h>

#include <chrono>
#include <thread>

#include "crypto/base64.hpp"
#include "sdk/push/local_push_sdk.hpp"
#include "tests/integration/friends_fixture.hpp"
#include "tests/support/scratch_store.hpp"
#include "tests/support/test_key.hpp"

namespace {

using namespace friends_fixture;
using sdk::push::LocalPushSdk;
using sdk::push::Notification;

// `status` stays 0 when no HTTP response came back at all, so a comparison with an expected status
// fails plainly and no empty result is dereferenced.
struct Reply {
  int status = 0;
  std::string body;
};

// One device: the local SDK, pumped by the test as the game's frame loop would.
struct Device {
  // The receive callback captures `this`, so a Device has to stay at one address for its whole
  // life; the test that needs a growing number of them keeps each behind a unique_ptr.
  explicit Device(std::uint16_t port) : sdk(LocalPushSdk::Config{"127.0.0.1", port, {}}) {
    sdk.Init("test-app", [this](const Notification& n) { received.push_back(n); }, {});
    sdk.SetForegroundDisplay(sdk::push::ForegroundDisplay::None);
    sdk.EndInit();
  }
  // Gives the SDK its tag and its credential, and confirms nothing: whether the server accepted
  // them shows in GetState() or in what arrives, while the device is being pumped.
  void Listen(const std::string& token, const std::string& accountId) {
    sdk.SendTag("fbid", accountId);
    sdk.SetChannelToken(token);
  }
  // Pumps until `done` holds or a few seconds have passed.
  template <class Done>
  bool PumpUntil(Done done, std::chrono::milliseconds timeout = std::chrono::seconds(5)) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    for (;;) {
      // Pumping comes before the test of `done`, and the clock is read last, so a zero timeout
      // still gets one full round and an event that arrives in the final pump still counts. When a
      // test expects false, the whole timeout is spent waiting.
      sdk.Pump();
      if (done()) return true;
      if (std::chrono::steady_clock::now() > end) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }
  // A refusal does not end this wait early: a device in state Refused is pumped for the full five
  // seconds before this returns false.
  bool WaitListening() {
    return PumpUntil([this] { return sdk.GetState() == LocalPushSdk::State::Listening; });
  }

  LocalPushSdk sdk;
  std::vector<Notification> received;
};

class PushRelayTest : public FriendsFixture {
 protected:
  PushRelayTest()
      : FriendsFixture("push",
                       [](server::ServerSettings& s) {
                         // Port 0 lets the system pick free ports, so tests can run side by side;
                         // the real numbers are asked from the running server, by HttpPort() and
                         // PushPort().
                         s.httpPort = 0;
                         s.pushPort = 0;
                         // Kept small so that the rate test reaches the limit with its fourth
                         // request. A test that relays from one sender has to stay within three
                         // accepted notifications.
                         s.relayBurst = 3;
                         s.relayPerMinute = 1;
                       }),
        web_("127.0.0.1", server_.HttpPort()) {}

  // Relies on the constructor having configured a push port, as the result is dereferenced without
  // a test.
  std::uint16_t PushPort() { return *server_.Get().PushPort(); }
  // Counts log lines, not occurrences: a line that holds the text twice adds one.
  int Count(const std::string& text) {
    int n = 0;
    for (const auto& line : server_.LogLines()) n += line.find(text) != std::string::npos;
    return n;
  }

  // The password travels as the game sends it: encrypted first, then Base64, since the cipher's
  // raw bytes do not fit a form field.
  Reply TokenFor(const std::string& user, const std::string& password) {
    const auto pass = crypto::Base64::Encode(Encrypt(password));
    httplib::Params form{{"user", user}, {"pass", pass}};
    auto res = web_.Post("/push_token.php", form);
    return res ? Reply{res->status, res->body} : Reply{};
  }
  // Depends on the fixture's convention that a player's password is "secret-" plus the name. A
  // failed request is recorded as a test failure, but the body is returned all the same and the
  // test goes on with it. Each call requests a new token.
  std::string TokenOf(const Player& p) {
    const auto r = TokenFor(p.name, "secret-" + p.name);
    EXPECT_EQ(r.status, 200) << r.body;
    return r.body;
  }
  Reply Relay(const std::string& token, const std::string& to, const std::string& text, const std::string& code,
              const std::string& info, const std::string& wtag = "fbid") {
    // The free-text fields are percent-encoded because they may hold separators: unencoded, "Hi,
    // Al & Co" would end at the ampersand and the rest would be read as another parameter. `code`
    // goes in as it is, so callers must pass plain digits.
    const std::string path = "/gallopra.php?tago=" + httplib::detail::encode_query_param(to) +
                             "&msgo=" + httplib::detail::encode_query_param(text) +
                             "&wtag=" + httplib::detail::encode_query_param(wtag) + "&maqsad=" + code +
                             "&mago=" + httplib::detail::encode_query_param(info);
    httplib::Headers headers;
    // An empty token leaves the header out altogether, which is a different case from sending a
    // token the server does not know.
    if (!token.empty()) headers.emplace("Authorization", "Bearer " + token);
    auto res = web_.Get(path, headers);
    return res ? Reply{res->status, res->body} : Reply{};
  }

  httplib::Client web_;
};

TEST_F(PushRelayTest, ATokenNeedsTheAccountsPassword) {
  auto alice = SignedIn("Alice");
  struct Case {
    const char* what;
    std::string user, password;
    int status;
  };
  const Case cases[] = {
      {"a wrong password", "Alice", "guess", 403},
      {"an unknown name", "Nobody", "secret-Alice", 403},
      {"the right pair", "Alice", "secret-Alice", 200},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A wrong password and an unknown name must give the same 403, so the status does not tell a
    // caller which names exist.
    EXPECT_EQ(TokenFor(c.user, c.password).status, c.status);
  }
  // The same fields as a multipart form, as the game's web requests send forms.
  httplib::MultipartFormDataItems multipart{{"user", "Alice", "", ""},
                                            {"pass", crypto::Base64::Encode(Encrypt("secret-Alice")), "", ""}};
  EXPECT_EQ(web_.Post("/push_token.php", multipart)->status, 200);
  // The space and the exclamation mark are outside the Base64 alphabet, so decoding fails before
  // there is any password to compare; the answer is still the ordinary 403.
  httplib::Params garbage{{"user", "Alice"}, {"pass", "not base64!"}};
  EXPECT_EQ(web_.Post("/push_token.php", garbage)->status, 403);
  // Two requests for the same account must give two different tokens.
  EXPECT_NE(TokenOf(alice), TokenOf(alice));
  // Comes last so that the log already covers the sign-in and all the token requests above, in
  // both form encodings.
  for (const auto& line : server_.LogLines()) EXPECT_EQ(line.find("secret-Alice"), std::string::npos) << line;
}

TEST_F(PushRelayTest, TheRelayNeedsASignedInSenderAndAFriendAsAddressee) {
  auto alice = SignedIn("Alice");
  auto bob = SignedIn("Bob");
  auto carol = SignedIn("Carol");
  Befriend(alice, bob);
  const std::string token = TokenOf(alice);
  // Carol's token is fetched while she is signed in, so it was good once; the wait for
  // LogoutSuccess below makes sure the server has ended her session before the token is tried.
  const std::string carolToken = TokenOf(carol);
  carol->Send(LoginSubjects::LogoutUser);
  ExpectNext(*carol, LoginSubjects::LogoutSuccess);

  struct Case {
    const char* what;
    std::string token, to, code, wtag;
    int status;
  };
  // The expected statuses also fix the order of the checks. Carol is no friend of Bob, yet her
  // signed-out token gives 401 and not 403, so the sender is checked before the friendship.
  const Case cases[] = {
      {"no token", "", bob.accountId, "1", "fbid", 401},
      {"a made-up token", std::string(64, 'a'), bob.accountId, "1", "fbid", 401},
      {"the token of a player who signed out", carolToken, bob.accountId, "1", "fbid", 401},
      {"to someone who is not a friend", token, carol.accountId, "1", "fbid", 403},
      {"another tag", token, bob.accountId, "1", "username", 400},
      {"a code only the makers send", token, bob.accountId, "2", "fbid", 400},
      {"to oneself", token, alice.accountId, "4", "fbid", 400},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Four of the rows use Alice's token although the burst is three. The last of them still gets
    // 400 and not 429, so these refusals must not run into the rate limit.
    EXPECT_EQ(Relay(c.token, c.to, "Hi", c.code, "x", c.wtag).status, c.status);
  }
}

TEST_F(PushRelayTest, ANotificationReachesTheAddresseesTaggedDeviceOnlyWithItsTextIntact) {
  auto alice = SignedIn("Alice");
  auto bob = SignedIn("Bob");
  auto carol = SignedIn("Carol");
  Befriend(alice, bob);
  Device bobs(PushPort()), carols(PushPort()), impostor(PushPort());
  bobs.Listen(TokenOf(bob), bob.accountId);
  carols.Listen(TokenOf(carol), carol.accountId);
  impostor.Listen(TokenOf(carol), bob.accountId);  // Carol's token, Bob's tag: refused
  // All three have to be listening before anything is sent; otherwise the silence of Carol's
  // device and of the impostor would prove nothing.
  ASSERT_TRUE(bobs.WaitListening());
  ASSERT_TRUE(carols.WaitListening());
  // What is refused is the tag, not the channel: with Carol's valid token the impostor does get to
  // Listening, but it must not receive what is meant for Bob.
  ASSERT_TRUE(impostor.WaitListening());

  // The comma, the ampersand and the trailing space are there to show that neither the query
  // string nor the push channel cuts or trims the text.
  const std::string text = "Hi, Al & Co Challenge you for game... ";
  const std::string info = "notfb-7-Al & Co-500";
  const auto r = Relay(TokenOf(alice), bob.accountId, text, "1", info);
  EXPECT_EQ(r.status, 200) << r.body;
  // An ASSERT, because the next line takes element 0 of the list.
  ASSERT_TRUE(bobs.PumpUntil([&] { return !bobs.received.empty(); }));
  const Notification& n = bobs.received[0];
  EXPECT_EQ(n.body, text);
  ASSERT_TRUE(n.additionalData);
  EXPECT_EQ(n.additionalData->at("key"), "1");
  EXPECT_EQ(n.additionalData->at("value"), info);
  EXPECT_EQ(n.additionalData->at("sender"), alice.accountId);  // filled in by the server
  EXPECT_EQ(n.additionalData->at("senderName"), "Alice");

  // Silence can be shown only by waiting, so a passing run spends the full 200 ms here.
  EXPECT_FALSE(carols.PumpUntil([&] { return !carols.received.empty(); }, std::chrono::milliseconds(200)));

  // Tagged again (the game tags its device at every start), it still gets each notification once.
  bobs.sdk.SendTag("fbid", "1");
  bobs.sdk.SendTag("fbid", bob.accountId);
  // The first Listen logged one such line; the second appears once the server has handled the new
  // tag. Waiting for it ensures that the next notification is sent after the re-tagging and not in
  // the middle of it.
  ASSERT_TRUE(bobs.PumpUntil([&] { return Count(" listens for account " + bob.accountId) >= 2; }));
  ASSERT_EQ(Relay(TokenOf(alice), bob.accountId, "again", "4", "x").status, 200);
  ASSERT_TRUE(bobs.PumpUntil([&] { return bobs.received.size() >= 2; }));
  // A registration left over from the first tagging would deliver "again" twice and bring the list
  // to three.
  EXPECT_FALSE(bobs.PumpUntil([&] { return bobs.received.size() > 2; }, std::chrono::milliseconds(200)));

  // Unlike the impostor, this device has no valid token at all, so the channel itself is refused.
  Device forger(PushPort());
  forger.Listen(std::string(64, 'f'), bob.accountId);
  EXPECT_TRUE(forger.PumpUntil([&] { return forger.sdk.GetState() == LocalPushSdk::State::Refused; }));
  EXPECT_TRUE(forger.received.empty());
  // The impostor was last pumped before the first notification was sent, so this wait would bring
  // up either of the two had the server addressed them to it.
  EXPECT_FALSE(impostor.PumpUntil([&] { return !impostor.received.empty(); }, std::chrono::milliseconds(50)));
}

TEST_F(PushRelayTest, ANotificationWaitsForADeviceThatIsNotListening) {
  auto alice = SignedIn("Alice");
  auto bob = SignedIn("Bob");
  Befriend(alice, bob);
  // The 200 comes although no device of Bob has connected yet: it says that the relay took the
  // notification, not that a device has it.
  ASSERT_EQ(Relay(TokenOf(alice), bob.accountId, "Hi, Alice is Online...", "4", "Alice_notfb").status, 200);
  Device bobs(PushPort());
  bobs.Listen(TokenOf(bob), bob.accountId);
  ASSERT_TRUE(bobs.PumpUntil([&] { return !bobs.received.empty(); }));
  EXPECT_EQ(bobs.received[0].additionalData->at("value"), "Alice_notfb");
}

TEST_F(PushRelayTest, ARefusedDeviceListensAgainWithANewTokenAndFourDevicesListenAtMost) {
  auto alice = SignedIn("Alice");
  auto bob = SignedIn("Bob");
  Befriend(alice, bob);
  Device bobs(PushPort());
  bobs.Listen("expired-or-forged", bob.accountId);
  ASSERT_TRUE(bobs.PumpUntil([&] { return bobs.sdk.GetState() == LocalPushSdk::State::Refused; }));
  const std::string token = TokenOf(bob);
  // Only the token is replaced; the tag from Listen is not set again. The notification that
  // arrives below shows that it still holds after the refusal.
  bobs.sdk.SetChannelToken(token);
  ASSERT_TRUE(bobs.WaitListening());
  ASSERT_EQ(Relay(TokenOf(alice), bob.accountId, "Hi", "4", "Alice_notfb").status, 200);
  EXPECT_TRUE(bobs.PumpUntil([&] { return bobs.received.size() == 1; }));

  // Four devices of one account may listen; a fifth is refused, even with a good token.
  std::vector<std::unique_ptr<Device>> more;
  // `bobs` is still listening and counts as the first device, so indexes 0 to 2 are the second to
  // fourth and index 3 is the fifth.
  for (int i = 0; i < 4; ++i) {
    more.push_back(std::make_unique<Device>(PushPort()));
    more.back()->Listen(token, bob.accountId);
    // Waiting for each device before adding the next fixes the order of arrival, so that the
    // refused one is certain to be the last.
    if (i < 3) {
      EXPECT_TRUE(more.back()->WaitListening());
    }
  }
  EXPECT_TRUE(more[3]->PumpUntil([&] { return more[3]->sdk.GetState() == LocalPushSdk::State::Refused; }));
}

TEST_F(PushRelayTest, EachSenderHasABoundedRate) {
  auto alice = SignedIn("Alice");
  auto bob = SignedIn("Bob");
  auto carol = SignedIn("Carol");
  Befriend(alice, bob);
  Befriend(carol, bob);
  const std::string token = TokenOf(alice);
  // Three requests use up the burst of three. At one a minute, the fourth, sent straight after,
  // finds nothing left and gets 429.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(Relay(token, bob.accountId, "Hi", "4", "x").status, 200);
  EXPECT_EQ(Relay(token, bob.accountId, "Hi", "4", "x").status, 429);
  EXPECT_EQ(Relay(TokenOf(carol), bob.accountId, "Hi", "4", "x").status, 200);  // Carol's own budget
}

// Two servers on one PostgreSQL store: Alice's notification reaches Bob's device on the other
// server, with the sender filled in there from the store.
TEST(PushAcrossServers, ANotificationReachesAFriendsDeviceOnTheOtherServer) {
  if (store_test::ScratchStore::PostgresUrl().empty()) GTEST_SKIP() << "no PostgreSQL cluster (GALLOPRA_TEST_POSTGRES)";
  store_test::ScratchStore store(store_test::Engine::Postgres);
  auto onStore = [&store](server::ServerSettings& s) {
    s.httpPort = 0;
    s.pushPort = 0;
    // Both servers get the same store location, which is how the accounts and the friendship made
    // on A are known on B.
    s.store = store.Location();
  };
  // Each server has its own data directory, so the store is what they share. The servers are
  // declared after the store and the directories and are therefore destroyed before them.
  DataDir dirA("push-a"), dirB("push-b");
  TestServer a(dirA.Path(), onStore), b(dirB.Path(), onStore);
  a.Start();
  b.Start();
  auto signedIn = [](TestServer& server, const std::string& name) {
    Player p{ConnectedClient(server.Port()), "", 0, name, "notfb", name};
    p->AddUser(name, "secret-" + name, "notfb", 50000, name);
    ExpectNext(*p, LoginSubjects::AddUserSuccess);
    p->Login(name, "secret-" + name);
    const Bytes success = ExpectNext(*p, LoginSubjects::LoginSuccess);
    net::MessageReader r(success);
    // Skips the leading 64-bit field; the account id is the string that follows it.
    r.ReadInt64();
    p.accountId = r.ReadString();
    p.playerId = p->Raw().ID();
    return p;
  };
  // Has no expectation of its own: a failure gives an empty token and shows up later, when the
  // device does not get to Listening or the relay does not answer 200.
  auto tokenOf = [](TestServer& server, const Player& p) {
    httplib::Client web("127.0.0.1", server.HttpPort());
    auto res =
        web.Post("/push_token.php",
                 httplib::Params{{"user", p.name}, {"pass", crypto::Base64::Encode(Encrypt("secret-" + p.name))}});
    return res && res->status == 200 ? res->body : std::string();
  };
  Player alice = signedIn(a, "Alice");
  Player bob = signedIn(a, "Bob");
  // Friends made on A; then Bob plays on B, with his device on B's push channel.
  net::MessageWriter ask;
  // The request addresses Bob by his connection's player id, so both must be signed in on A at
  // this point.
  ask.WriteUInt32(bob.playerId).WriteString("");
  alice->Send(F::FriendRequest, ask);
  ExpectNext(*bob, F::FriendRequest);
  ExpectNext(*alice, F::RequestSuccess);
  net::MessageWriter accept;
  const std::vector<std::string> entries{alice.Info()};
  accept.WriteStrings(entries).WriteString("");
  bob->Send(F::AddMyFriends, accept);
  ExpectNext(*bob, F::AcceptRequestSuccess);
  bob->Send(LoginSubjects::LogoutUser);
  // From here on Bob's connection is to B. His `playerId` is still the one from A and must not be
  // used any more; his `accountId` comes from the shared store and stays valid.
  bob.client = ConnectedClient(b.Port());
  bob->Login("Bob", "secret-Bob");
  ExpectNext(*bob, LoginSubjects::LoginSuccess);
  Device bobs(*b.Get().PushPort());
  // Each token is fetched from the server where its player is signed in: Bob's from B here,
  // Alice's from A below.
  bobs.Listen(tokenOf(b, bob), bob.accountId);
  ASSERT_TRUE(bobs.WaitListening());

  httplib::Client web("127.0.0.1", a.HttpPort());
  httplib::Headers headers{{"Authorization", "Bearer " + tokenOf(a, alice)}};
  // Built by hand, so the space in the text is written as %20 and has to arrive as "Race me".
  auto res = web.Get("/gallopra.php?tago=" + bob.accountId + "&msgo=Race%20me&wtag=fbid&maqsad=1&mago=room7", headers);
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 200) << res->body;
  ASSERT_TRUE(bobs.PumpUntil([&] { return !bobs.received.empty(); }));
  const Notification& n = bobs.received[0];
  EXPECT_EQ(n.body, "Race me");
  ASSERT_TRUE(n.additionalData);
  EXPECT_EQ(n.additionalData->at("key"), "1");
  EXPECT_EQ(n.additionalData->at("value"), "room7");
  EXPECT_EQ(n.additionalData->at("sender"), alice.accountId);
  EXPECT_EQ(n.additionalData->at("senderName"), "Alice");
  // The notification must not reach the device a second time by way of the other server.
  EXPECT_FALSE(bobs.PumpUntil([&] { return bobs.received.size() > 1; }, std::chrono::milliseconds(200)));
}

}  // namespace
