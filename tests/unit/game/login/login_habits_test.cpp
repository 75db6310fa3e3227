// The sign-in screen as a desktop player uses it: the keyboard on the form, the connecting
// overlay's time-out and the notice of a dropped connection.
#include <gtest/gtest.h>

#include <memory>

#include "engine/core/object_api.hpp"
#include "engine/input/input_system.hpp"
#include "engine/platform/resources.hpp"
#include "engine/platform/settings_store.hpp"
#include "engine/ui/input_field.hpp"
#include "engine/ui/text.hpp"
#include "engine/ui/ui_driver.hpp"
#include "engine/ui/ui_system.hpp"
#include "game/core/game_control.hpp"
#include "game/core/pref_keys.hpp"
#include "game/core/server_client.hpp"
#include "game/login/login.hpp"
#include "game/scenes/scene_list.hpp"
#include "game/screens/connection_notice.hpp"
#include "game/screens/waiting_overlay.hpp"
#include "net/login_subjects.hpp"
#include "net/message_reader.hpp"
#include "tests/support/fake_social_sdk.hpp"
#include "tests/support/loopback_server.hpp"
#include "tests/support/test_world.hpp"

namespace {

using engine::KeyCode;
using game::Login;
using game::WaitingOverlay;
using S = net::LoginSubjects;

// Plays the screen through clicks, key presses and typed text. Every helper works on world_, so a
// test has to call Start before it uses any of them.
class LoginHabits : public ::testing::Test {
 protected:
  // A first start (choice panel) against `port`, or a returning guest's start.
  void Start(uint16_t port, bool returningGuest = false) {
    world_ = std::make_unique<engine::World>(gametest::QuietOptions());
    // The server port, the key, the scenes, the fake SDK and the stored account all have to be in
    // place before the splash loads, because the sign-in screen picks between the choice panel and
    // an automatic sign-in as it starts.
    gametest::UseTestBuildSettings(*world_, port);
    world_->resources().SetText("PublicKey", gametest::TestKey().PublicKeyXml());
    game::RegisterScenes(*world_);
    sdk::social::SocialSdk::Install(*world_, std::make_unique<logintest::FakeSocialSdk>(*world_));
    // With these three keys stored the game signs in without a click, so the connecting overlay is
    // already up when Start returns.
    if (returningGuest) {
      world_->settings().SetInt(game::PrefKeys::firstLogin, 1);
      world_->settings().SetInt(game::PrefKeys::LoginType, 1);
      world_->settings().SetString(game::PrefKeys::username, "Guest1234567");
    }
    world_->scenes().LoadNow(game::SceneIndex::Splash);
    ASSERT_TRUE(gametest::PumpUntil(*world_, [&] { return world_->scenes().activeName() == "Login"; }));
    world_->RunFrames(2);
  }
  // Looked up on each call, since loading the scene again replaces the object. The result is not
  // checked for null, so the sign-in scene has to be active.
  Login& screen() { return *engine::FindObjectOfType<Login>(); }
  bool Shown(const char* path) { return engine::UiDriver::FindObject(*world_, path) != nullptr; }
  bool Click(const char* name) { return engine::UiDriver(*world_).Click(name); }
  engine::InputSystem& input() { return world_->GetSystem<engine::InputSystem>(); }
  engine::InputField* focused() { return world_->GetSystem<engine::UiSystem>().focusedField(); }
  void Press(KeyCode key, bool shift = false) {
    // Shift is held through the frame that handles the key and released after it, so the next
    // Press is a plain one again.
    if (shift) input().FeedKey(KeyCode::LeftShift, true);
    input().PressKey(key);
    world_->RunFrame();
    if (shift) input().FeedKey(KeyCode::LeftShift, false);
  }
  void Type(const char* text) {
    input().TypeText(text);
    world_->RunFrame();
  }
  std::string TimedOutMessage() {
    auto* o = engine::UiDriver::FindObject(*world_, "LoginCanvas/LoadingObj/TimedOutBox/Message");
    // A missing box gives a text that no expected message equals, so the comparison fails with a
    // readable value instead of following a null pointer.
    return o ? o->GetComponent<engine::Text>()->text : "<not shown>";
  }

  gametest::LoopbackServer server_;
  // Declared after the server so that it is destroyed before it: members go in reverse order, and
  // the game still has its server while it shuts down.
  std::unique_ptr<engine::World> world_;
};

TEST_F(LoginHabits, TabMovesBetweenFieldsReturnSignsInEscapeGoesBack) {
  Start(server_.port());
  ASSERT_TRUE(Click("PersonalButton"));
  Press(KeyCode::Tab);
  EXPECT_EQ(focused(), screen().UsernameInput.get());
  Type("rider");
  Press(KeyCode::Tab);
  EXPECT_EQ(focused(), screen().PasswordInput.get());
  Type("hunter22");
  Press(KeyCode::Tab, true);
  EXPECT_EQ(focused(), screen().UsernameInput.get()) << "Shift+Tab goes back";
  Press(KeyCode::Tab);
  Press(KeyCode::Return);
  auto sent = server_.WaitForMessage();
  ASSERT_TRUE(sent);
  EXPECT_EQ(sent->Tag(), S::LoginUser);
  EXPECT_EQ(sent->GetReader().ReadString(), "rider");

  // Back on the form with a message; editing clears it, Escape returns to the choice panel.
  screen().FailedLogin(1);
  // The message must be there first, or the check for an empty text after typing would prove
  // nothing.
  ASSERT_FALSE(screen().FeedbackText->text.empty());
  ASSERT_TRUE(Click("UsernameInput"));
  Type("s");
  EXPECT_EQ(screen().FeedbackText->text, "");
  Press(KeyCode::Escape);
  EXPECT_TRUE(Shown("LoginSelection"));
  EXPECT_FALSE(Shown("ControlPanel"));
}

// "Creating User..." and "Connecting User..." end: with a server that never answers, the overlay
// says why and leads back to the choice panel. (Without a server the watchdog's alert covers the
// screen instead, below.)
TEST_F(LoginHabits, TheConnectingOverlayTimesOutWithTheReasonAndAWayBack) {
  struct Case {
    const char* name;
    bool serverThere;
    bool returningGuest;
    const char* why;
  } cases[] = {
      {"a server that never answers the sign-in", true, true, WaitingOverlay::kNoAnswer},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Start(c.serverThere ? server_.port() : gametest::LoopbackServer::ClosedPort(), c.returningGuest);
    if (!c.returningGuest) {
      ASSERT_TRUE(Click("GuestButton"));
    }
    ASSERT_TRUE(Shown("LoadingBox"));
    // The two runs straddle the limit: the first stops one second before the time-out, the second
    // ends one second after it.
    world_->RunFor(WaitingOverlay::kDefaultTimeout - 1);
    EXPECT_TRUE(Shown("LoadingBox"));
    world_->RunFor(2);
    EXPECT_FALSE(Shown("LoadingBox"));
    EXPECT_EQ(TimedOutMessage(), c.why);
    Press(KeyCode::Escape);
    EXPECT_FALSE(Shown("LoadingObj"));
    EXPECT_TRUE(Shown("LoginSelection"));
    // A new request waits anew.
    ASSERT_TRUE(Click("GuestButton"));
    EXPECT_TRUE(Shown("LoadingBox"));
    EXPECT_FALSE(Shown("TimedOutBox"));
    world_.reset();
  }
}

TEST_F(LoginHabits, WithoutTheServerTheWatchdogsAlertCoversTheScreenAndRetryConnectsAnew) {
  Start(server_.port());
  // This cuts the current connection while the server object stays, so the retry further down can
  // reach the same port.
  server_.DropClient();
  ASSERT_TRUE(gametest::PumpUntil(*world_, [&] { return Shown("NetworkAlert"); }));
  EXPECT_FALSE(Click("GuestButton")) << "nothing under the alert takes a click";
  ASSERT_TRUE(Click("AlertRetryButton"));
  // The sign-in scene was already active when Retry was clicked, so its name alone would satisfy
  // the wait at once. Asking for a connected client as well makes the wait last until the new
  // connection is up.
  ASSERT_TRUE(gametest::PumpUntil(*world_, [&] {
    return world_->scenes().activeName() == "Login" && game::GameControl::Client() &&
           game::GameControl::Client()->Connected();
  }));
  // One connection from Start and one from the retry.
  EXPECT_EQ(server_.Accepted(), 2);
  world_->RunFor(1.1);
  EXPECT_FALSE(Shown("NetworkCanvas"));
  EXPECT_EQ(engine::FindObjectsOfType<game::GameControl>(true).size(), 1u) << "one connection object";
}

}  // namespace
