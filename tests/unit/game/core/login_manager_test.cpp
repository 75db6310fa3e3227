/*
 * Exercises the login client from both ends. The table test hands replies straight to
 * OnDataHandler, without a connection, and looks at the events raised, the signed-in flag, the
 * purse and the player. The fixture tests start the game at the splash, let it connect to a
 * loopback server, and read what Login, AddUser and Logout put on the wire. A public key loaded
 * from the resources is needed for the first two, since the password is encrypted before anything
 * is sent.
 */
#include "game/login/login_manager.hpp"
#include "tests/support/received_message.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "crypto/crypto_error.hpp"
#include "engine/platform/log.hpp"
#include "engine/platform/resources.hpp"
#include "engine/platform/settings_store.hpp"
#include "game/core/game_manager.hpp"
#include "game/login/rsa.hpp"
#include "game/scenes/scene_list.hpp"
#include "net/client_events.hpp"
#include "net/login_subjects.hpp"
#include "net/message_reader.hpp"
#include "net/message_writer.hpp"
#include "tests/support/loopback_server.hpp"
#include "tests/support/test_world.hpp"

namespace {

using game::GameManager;
using game::LoginManager;
using S = net::LoginSubjects;
using Bytes = std::vector<uint8_t>;

using test_support::Payload;
using test_support::Received;

// Writes down every event the login client raises, in order.
struct EventLog {
  // Declared ahead of the subscriptions because their callbacks append to it, and members are
  // destroyed in reverse order. The callbacks capture this, so a log has to stay where it was
  // built.
  std::vector<std::string> events;
  engine::Subscription a = LoginManager::onSuccessfulLogin().Subscribe([this] { events.push_back("login"); });
  engine::Subscription b = LoginManager::onFailedLogin().Subscribe(
      [this](uint8_t id) { events.push_back("failedLogin " + std::to_string(id)); });
  engine::Subscription c = LoginManager::onSuccessfulAddUser().Subscribe([this] { events.push_back("addUser"); });
  engine::Subscription d = LoginManager::onFailedAddUser().Subscribe(
      [this](uint8_t id) { events.push_back("failedAddUser " + std::to_string(id)); });
  engine::Subscription e = LoginManager::onFbLinkCall().Subscribe([this] { events.push_back("fbLink"); });
};

// Each row is one reply, run in a world of its own so that the flag, purse and player of one row
// cannot reach the next. Rows with no events cover malformed payloads as well as tags that this
// handler leaves alone.
TEST(LoginManagerReplies, EveryReplyOfTheLoginRange) {
  using V = std::vector<std::string>;
  struct Case {
    const char* name;
    uint16_t tag;
    Bytes payload;
    V events;
    bool loggedIn;
    int64_t cash;          // purse afterwards (1234 before)
    const char* playerId;  // DbRegId of MyPlayer afterwards, or none
    const char* warning;   // a warning that must be logged, or none
  } cases[] = {
      {"sign-in", S::LoginSuccess, Payload([](auto& w) { w.WriteInt64(50000).WriteString("abc"); }), V{"login"}, true,
       50000, "abc", nullptr},
      {"already signed in", S::LoginSuccessAlready, {}, V{"login"}, true, 1234, nullptr, nullptr},
      {"refused 1", S::LoginFailed, {1}, V{"failedLogin 1"}, false, 1234, nullptr, nullptr},
      {"refused 3", S::LoginFailed, {3}, V{"failedLogin 3"}, false, 1234, nullptr, nullptr},
      {"refusal of two bytes",
       S::LoginFailed,
       {1, 0},
       V{},
       false,
       1234,
       nullptr,
       "Invalid LoginFailed Error data received."},
      {"empty refusal", S::LoginFailed, {}, V{}, false, 1234, nullptr, "Invalid LoginFailed Error data received."},
      {"account made", S::AddUserSuccess, {}, V{"addUser"}, false, 1234, nullptr, nullptr},
      {"account refused", S::AddUserFailed, {5}, V{"failedAddUser 5"}, false, 1234, nullptr, nullptr},
      {"account refusal of two bytes", S::AddUserFailed, {1, 1}, V{}, false, 1234, nullptr, "AddUserFailed"},
      {"facebook link", S::FbLinkerUser, {}, V{"fbLink"}, false, 1234, nullptr, nullptr},
      {"sign-out reply is the lobby's", S::LogoutSuccess, {}, V{}, false, 1234, nullptr, nullptr},
      {"friend tag", 256, {1}, V{}, false, 1234, nullptr, nullptr},
      {"tag past every plug-in", 1024, {}, V{}, false, 1234, nullptr, nullptr},
      {"sign-in cut short", S::LoginSuccess, Payload([](auto& w) { w.WriteInt64(50000); }), V{}, true, 1234, nullptr,
       "ended early"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    engine::World world(gametest::QuietOptions());
    gametest::UseTestBuildSettings(world, 1);
    engine::LogCapture log(world.log());
    world.settings().SetString("username", "Rider7");
    // An amount that no row sends, so an untouched purse can be told from one that was written:
    // the sign-in row ends at 50000, the others stay at 1234.
    GameManager::Instance().Mycash = 1234;
    // Has to subscribe before the reply is handled, or the events would be missed.
    EventLog heard;

    LoginManager::OnDataHandler(Received(c.tag, c.payload));

    EXPECT_EQ(heard.events, c.events);
    // The flag goes up before the payload has been read in full: the row cut short after its
    // eight-byte amount expects true here, yet no event, no player and the old purse.
    EXPECT_EQ(LoginManager::IsLoggedIn(), c.loggedIn);
    EXPECT_EQ(GameManager::Instance().Mycash, c.cash);
    if (c.playerId) {
      ASSERT_TRUE(GameManager::Instance().MyPlayer);
      EXPECT_EQ(GameManager::Instance().MyPlayer->DbRegId, c.playerId);
      // The stored name, whatever spelling the server keeps.
      EXPECT_EQ(GameManager::Instance().MyPlayer->Name, "Rider7");
    } else {
      EXPECT_FALSE(GameManager::Instance().MyPlayer);
    }
    // Only rows that name a warning are checked against the log; a null here does not assert that
    // nothing was logged.
    if (c.warning) {
      EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, c.warning));
    }
    // The link reply has an empty payload, so the password expected in the settings comes from the
    // client's side and not from the server.
    if (c.tag == S::FbLinkerUser) {
      EXPECT_EQ(world.settings().GetString("password"), "linked-secret");
    }
  }
}

// Requests travel to a loopback server through the connection object, as the game sends them.
class LoginManagerRequests : public ::testing::Test {
 protected:
  // Brings the game to the sign-in scene, which a successful connect loads, so requests can be
  // sent when it returns. With no key the resource folder is set to an empty path instead of
  // supplying a text. The function returns void because ASSERT_TRUE requires it.
  void Start(std::optional<std::string> key) {
    gametest::RegisterLoginClientScenes(world);
    gametest::UseTestBuildSettings(world, server.port());
    if (key) world.resources().SetText("PublicKey", *key);
    else world.resources().SetFolder("");
    world.scenes().LoadNow(game::SceneIndex::Splash);
    ASSERT_TRUE(gametest::PumpUntil(world, [this] { return world.scenes().activeName() == "Login"; }));
  }

  // Uses EXPECT_TRUE because a function that returns a value cannot use the ASSERT macros; a
  // failed decryption is reported and yields an empty string.
  static std::string Decrypt(const Bytes& cipher) {
    auto plain = gametest::TestKey().Decrypt(cipher);
    EXPECT_TRUE(plain);
    return plain ? std::string(plain->begin(), plain->end()) : std::string();
  }

  // Declared before the world, so it is listening when Start asks for its port and is destroyed
  // after the client that talks to it.
  gametest::LoopbackServer server;
  engine::World world{gametest::QuietOptions()};
  engine::LogCapture log{world.log()};
};

TEST_F(LoginManagerRequests, SignInAndCreateAccountCarryTheEncryptedPassword) {
  Start(gametest::TestKey().PublicKeyXml());
  LoginManager::Login("Rider7", "pa55 wörd", "notFb");
  LoginManager::AddUser("Rider7", "", "notfb", 50000, "Rider Seven");

  // Messages arrive in the order they were sent, so the sign-in is read before the new account.
  // Fields must be read in the order they were written: name, encrypted password, then the
  // Facebook id.
  auto login = server.WaitForMessage();
  ASSERT_TRUE(login);
  EXPECT_EQ(login->Tag(), S::LoginUser);
  auto r = login->GetReader();
  EXPECT_EQ(r.ReadString(), "Rider7");
  Bytes cipher = r.ReadBytes();
  // RSA output is as long as the modulus whatever the input: 512 bytes are 4096 bits. Decrypting
  // with the matching private key shows that the non-ASCII letter survives byte for byte.
  EXPECT_EQ(cipher.size(), 512u);
  EXPECT_EQ(Decrypt(cipher), "pa55 wörd");
  EXPECT_EQ(r.ReadString(), "notFb");
  // Nothing may be left over, which catches an extra field added at the end of the message.
  EXPECT_EQ(r.Remaining(), 0u);

  auto add = server.WaitForMessage();
  ASSERT_TRUE(add);
  EXPECT_EQ(add->Tag(), S::AddUser);
  r = add->GetReader();
  EXPECT_EQ(r.ReadString(), "Rider7");
  cipher = r.ReadBytes();
  EXPECT_EQ(cipher.size(), 512u) << "an empty password is still encrypted to the modulus length";
  EXPECT_EQ(Decrypt(cipher), "");
  EXPECT_EQ(r.ReadString(), "notfb");
  EXPECT_EQ(r.ReadInt64(), 50000);
  EXPECT_EQ(r.ReadString(), "Rider Seven");
  EXPECT_EQ(r.Remaining(), 0u);
}

TEST_F(LoginManagerRequests, LogoutClearsTheFlagBeforeTheReplyAndASignInSetsItAgain) {
  Start(gametest::TestKey().PublicKeyXml());
  // This reply signs the client in without carrying an amount or an id, so the purse checked at
  // the end can only come from the later LoginSuccess.
  server.Send(S::LoginSuccessAlready);
  ASSERT_TRUE(gametest::PumpUntil(world, [] { return LoginManager::IsLoggedIn(); }));

  LoginManager::Logout();
  // No frame runs between the call and this check, so Logout itself has to clear the flag, not the
  // handling of a reply.
  EXPECT_FALSE(LoginManager::IsLoggedIn());
  auto logout = server.WaitForMessage();
  ASSERT_TRUE(logout);
  EXPECT_EQ(logout->Tag(), S::LogoutUser);
  EXPECT_EQ(logout->DataLength(), 0u);

  const Bytes success = Payload([](auto& w) { w.WriteInt64(7).WriteString("id"); });
  server.Send(S::LoginSuccess, success);
  EXPECT_TRUE(gametest::PumpUntil(world, [] { return LoginManager::IsLoggedIn(); }));
  EXPECT_EQ(GameManager::Instance().Mycash, 7);
}

TEST_F(LoginManagerRequests, WithoutAUsableKeyNothingIsSent) {
  // Three ways to end up without a key: no resource at all, XML that lacks the Exponent element,
  // and a Modulus made of characters outside the base64 alphabet.
  struct Case {
    const char* name;
    std::optional<std::string> key;
  } cases[] = {
      {"missing", std::nullopt},
      {"malformed", std::string("<RSAKeyValue><Modulus>AQAB</Modulus></RSAKeyValue>")},
      {"not base64", std::string("<RSAKeyValue><Modulus>!!</Modulus><Exponent>AQAB</Exponent></RSAKeyValue>")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets its own server and world, so a key or message from one case cannot decide the
    // next. The fixture's own pair is never started here.
    gametest::LoopbackServer own;
    engine::World w(gametest::QuietOptions());
    engine::LogCapture lines(w.log());
    gametest::RegisterLoginClientScenes(w);
    gametest::UseTestBuildSettings(w, own.port());
    if (c.key) w.resources().SetText("PublicKey", *c.key);
    else w.resources().SetFolder("");
    w.scenes().LoadNow(game::SceneIndex::Splash);
    // Reaching the sign-in scene shows that the connection is up despite the bad key, so the
    // silence checked below is due to the key alone.
    ASSERT_TRUE(gametest::PumpUntil(w, [&] { return w.scenes().activeName() == "Login"; }));

    EXPECT_TRUE(lines.Contains(engine::LogLevel::Error, "Failed to load key: "));
    EXPECT_FALSE(game::Rsa::Key());
    EXPECT_THROW(LoginManager::Login("Rider7", "secret", "notFb"), crypto::CryptoError);
    EXPECT_THROW(LoginManager::AddUser("Rider7", "secret", "notfb", 50000, "R"), crypto::CryptoError);
    // Waits 200 ms so that a message sent before the exception was thrown would have time to
    // arrive.
    EXPECT_FALSE(own.WaitForMessage(std::chrono::milliseconds(200)));
  }
}

}  // namespace
