// The game's login client against a real server in the same process: client worlds connect over
// loopback, create accounts and sign in through LoginManager exactly as the sign-in screen does.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <thread>

#include "engine/platform/log.hpp"
#include "engine/platform/resources.hpp"
#include "engine/platform/settings_store.hpp"
#include "game/core/build_settings.hpp"
#include "game/core/game_control.hpp"
#include "game/core/game_manager.hpp"
#include "game/login/login_manager.hpp"
#include "game/scenes/scene_list.hpp"
#include "net/login_subjects.hpp"
#include "server/server.hpp"
#include "tests/support/test_server.hpp"
#include "tests/support/test_world.hpp"

namespace {

namespace fs = std::filesystem;
using game::GameManager;
using game::LoginManager;

// One player's game: a client world started at the splash, connected and showing the sign-in
// scene, with every login event written down.
class GameClient {
 public:
  GameClient(uint16_t port, const std::string& username) : world_(gametest::QuietOptions()), log_(world_.log()) {
    // The LoginManager, BuildSettings and GameManager calls take no world argument, so code using
    // them has to run while a Scope names this client's world. This one lasts for the whole
    // constructor body.
    engine::World::Scope scope(world_);
    gametest::RegisterLoginClientScenes(world_);
    gametest::UseTestBuildSettings(world_, port);
    world_.resources().SetText("PublicKey", gametest::TestKey().PublicKeyXml());
    world_.settings().SetString("username", username);
    subs_.push_back(LoginManager::onSuccessfulLogin().Subscribe([this] { events_.push_back("login"); }));
    subs_.push_back(LoginManager::onFailedLogin().Subscribe(
        [this](uint8_t id) { events_.push_back("failedLogin " + std::to_string(id)); }));
    subs_.push_back(LoginManager::onSuccessfulAddUser().Subscribe([this] { events_.push_back("addUser"); }));
    subs_.push_back(LoginManager::onFailedAddUser().Subscribe(
        [this](uint8_t id) { events_.push_back("failedAddUser " + std::to_string(id)); }));
    // The settings, key and handlers are in place before the first scene loads, so the sign-in
    // flow finds its port and no login event goes unrecorded.
    world_.scenes().LoadNow(game::SceneIndex::Splash);
    // The result is dropped, so a client that never reaches the sign-in scene still gets
    // constructed. A test that needs to tell this apart asserts InLoginScene() itself.
    gametest::PumpUntil(
        world_, [this] { return InLoginScene(); }, 15);
  }

  bool InLoginScene() { return world_.scenes().activeName() == "Login"; }

  // Runs `action` in this world, then frames until the next login event; returns it ("" on timeout).
  std::string Do(const std::function<void()>& action) {
    // Remembering the count first means that an event raised inside the action itself also ends
    // the wait. With two events recorded, before is 2 and the answer is events_[2]. Further events
    // from the same action stay in the list, and the next call skips them.
    size_t before = events_.size();
    {
      engine::World::Scope scope(world_);
      action();
    }
    if (!gametest::PumpUntil(
            world_, [&] { return events_.size() > before; }, 10))
      return "";
    return events_[before];
  }

  // The plain auto return type hands back a copy, so a result stays usable after the scope closes;
  // lambdas returning nothing work too.
  template <class F>
  auto In(F f) {
    engine::World::Scope scope(world_);
    return f();
  }

  engine::World& world() { return world_; }

 private:
  // Declared first because log_ is built from it; destruction runs in reverse, so the world
  // outlives the subscriptions and the list their handlers write to. Those handlers capture this,
  // so a client must stay at the address where it was constructed.
  engine::World world_;
  engine::LogCapture log_;
  std::vector<std::string> events_;
  std::vector<engine::Subscription> subs_;
};

std::string Password(GameClient& c) {
  return c.In([] { return game::BuildSettings::Current().guestPassword; });
}

class LoginClientTest : public ::testing::Test {
 protected:
  void SetUp() override { server.Start(); }
  // Declared before the server, which takes its path, and so destroyed after it. Each test gets a
  // new fixture.
  testing_support::DataDir data{"login-client"};
  testing_support::TestServer server{data.Path(), [](server::ServerSettings& s) { s.workers = 1; }};
};

TEST_F(LoginClientTest, AGuestAccountIsCreatedAndSignsIn) {
  GameClient game(server.Port(), "Guest4711");
  ASSERT_TRUE(game.InLoginScene());
  const std::string password = Password(game);

  EXPECT_EQ(game.Do([&] { LoginManager::AddUser("Guest4711", password, "notfb", 50000, "Guest4711"); }), "addUser");
  EXPECT_EQ(game.Do([&] { LoginManager::Login("Guest4711", password, "notFb"); }), "login");
  game.In([] {
    EXPECT_TRUE(LoginManager::IsLoggedIn());
    const GameManager& gm = GameManager::Instance();
    EXPECT_EQ(gm.Mycash, 50000);
    // ASSERT leaves only this lambda, not the test, but that is enough to protect the dereferences
    // below it.
    ASSERT_TRUE(gm.MyPlayer);
    EXPECT_EQ(gm.MyPlayer->Name, "Guest4711");
    EXPECT_FALSE(gm.MyPlayer->DbRegId.empty());
  });
  EXPECT_EQ(game.Do([&] { LoginManager::AddUser("Guest4711", password, "notfb", 50000, "Guest4711"); }),
            "failedAddUser 1")
      << "the name is taken now";
}

TEST_F(LoginClientTest, AWrongPasswordIsRefused) {
  GameClient game(server.Port(), "Rider7");
  EXPECT_EQ(game.Do([] { LoginManager::AddUser("Rider7", "right horse", "notfb", 50000, "Rider 7"); }), "addUser");
  // The account was just created, so the password is the only thing that differs.
  EXPECT_EQ(game.Do([] { LoginManager::Login("Rider7", "wrong horse", "notFb"); }), "failedLogin 1");
  game.In([] {
    EXPECT_FALSE(LoginManager::IsLoggedIn());
    EXPECT_FALSE(GameManager::Instance().MyPlayer);
  });
}

// Two players' games, each world on its own thread, as two devices would run them.
TEST_F(LoginClientTest, AnAccountSignedInOnOneConnectionIsRefusedOnAnother) {
  GameClient first(server.Port(), "Rider8");
  ASSERT_EQ(first.Do([] { LoginManager::AddUser("Rider8", "gallop", "notfb", 50000, "Rider 8"); }), "addUser");
  ASSERT_EQ(first.Do([] { LoginManager::Login("Rider8", "gallop", "notFb"); }), "login");

  std::string secondResult;
  // Starts as true so that the check below passes only if the other thread really stored false.
  bool secondSignedIn = true;
  std::thread other([&] {
    GameClient second(server.Port(), "Rider8");
    secondResult = second.Do([] { LoginManager::Login("Rider8", "gallop", "notFb"); });
    secondSignedIn = second.In([] { return LoginManager::IsLoggedIn(); });
  });
  // Joining makes both results readable here. Meanwhile the first client runs no frames, but it
  // stays alive and signed in.
  other.join();
  EXPECT_EQ(secondResult, "failedLogin 3");
  EXPECT_FALSE(secondSignedIn);

  // The same connection asking again is told it is signed in already; the purse stays as it is.
  first.In([] { return GameManager::Instance().Mycash = 777; });
  EXPECT_EQ(first.Do([] { LoginManager::Login("Rider8", "gallop", "notFb"); }), "login");
  // Had the repeated sign-in loaded the purse again, the marker value 777 would have been
  // overwritten.
  EXPECT_EQ(first.In([] { return GameManager::Instance().Mycash; }), 777);
  EXPECT_TRUE(first.In([] { return LoginManager::IsLoggedIn(); }));
}

TEST_F(LoginClientTest, SigningOutFreesTheAccount) {
  GameClient first(server.Port(), "Rider9");
  ASSERT_EQ(first.Do([] { LoginManager::AddUser("Rider9", "gallop", "notfb", 50000, "Rider 9"); }), "addUser");
  ASSERT_EQ(first.Do([] { LoginManager::Login("Rider9", "gallop", "notFb"); }), "login");

  bool logoutReply = false;
  // Subscribed before Logout() so the reply cannot be missed. Sign-out adds nothing to events_, so
  // Do() could not wait for it.
  auto watch = first.In([&] {
    return game::GameControl::Client()->MessageReceived.Subscribe(
        [&](game::ServerClient&, const net::MessageReceivedEventArgs& e) {
          // Or-ing keeps the flag set when other messages follow the reply.
          logoutReply |= e.Tag() == net::LoginSubjects::LogoutSuccess;
        });
  });
  first.In([] {
    LoginManager::Logout();
    EXPECT_FALSE(LoginManager::IsLoggedIn()) << "cleared before the reply";
  });
  // Without this wait the second sign-in could reach the server ahead of the sign-out and be
  // refused.
  ASSERT_TRUE(gametest::PumpUntil(
      first.world(), [&] { return logoutReply; }, 10));

  std::string secondResult;
  std::thread other([&] {
    GameClient second(server.Port(), "Rider9");
    secondResult = second.Do([] { LoginManager::Login("Rider9", "gallop", "notFb"); });
  });
  other.join();
  // The first client still exists here, so it is the sign-out, not its destruction, that freed the
  // account.
  EXPECT_EQ(secondResult, "login");
}

}  // namespace
