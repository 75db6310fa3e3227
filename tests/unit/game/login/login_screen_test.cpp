// The sign-in screen on the simulated clock, against a scripted server on loopback: what it sends
// for each kind of account and how it answers every reply.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <regex>

#include "engine/core/object_api.hpp"
#include "engine/platform/settings_store.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/input_field.hpp"
#include "engine/ui/text.hpp"
#include "engine/ui/ui_driver.hpp"
#include "game/core/game_control.hpp"
#include "game/core/game_manager.hpp"
#include "game/core/pref_keys.hpp"
#include "game/login/login.hpp"
#include "game/login/rsa.hpp"
#include "game/scenes/scene_list.hpp"
#include "net/login_subjects.hpp"
#include "net/message_reader.hpp"
#include "net/message_writer.hpp"
#include "net/room_subjects.hpp"
#include "tests/support/fake_social_sdk.hpp"
#include "tests/support/loopback_server.hpp"
#include "tests/support/temp_dir.hpp"
#include "tests/support/test_world.hpp"

namespace {

using game::Login;
using game::PrefKeys;
using S = net::LoginSubjects;
using Outcome = engine::UiDriver::Outcome;

// A request as the server reads it, with the password decrypted.
struct Request {
  // The last two fields are read for AddUser alone; for a sign-in cash stays 0 and displayName
  // stays empty.
  uint16_t tag = 0;
  std::string name;
  std::string password;
  std::string fbId;
  int64_t cash = 0;
  std::string displayName;
};

// Each test starts the game against the loopback server and plays the server's part by hand:
// NextRequest takes what the game sent, and Reply and its variants answer it. StartGame begins
// with an empty profile, NextStart keeps the profile. Both replace world_, so pointers into the
// old world, such as the screen, must not be kept across them.
class LoginScreen : public ::testing::Test {
 protected:
  // The world goes while the server and the profile folder still exist.
  void TearDown() override { world_.reset(); }

  // Starts the game on this profile (the stored keys `prepare` sets first) and runs it until the
  // sign-in screen has started.
  void StartGame(const std::function<void(engine::SettingsStore&)>& prepare = {}, bool withKey = true,
                 const std::function<void(logintest::FakeSocialSdk&)>& social = {}) {
    // The old world is gone before its profile folder is deleted. Tests that loop over cases call
    // this once per case, so nothing stored by one case reaches the next.
    world_.reset();
    std::filesystem::remove_all(folder_);
    Launch(prepare, withKey, social);
  }
  // The same device started again: the profile keeps what the last run stored.
  void NextStart() {
    world_.reset();
    Launch({}, true, {});
  }
  void Launch(const std::function<void(engine::SettingsStore&)>& prepare, bool withKey,
              const std::function<void(logintest::FakeSocialSdk&)>& social) {
    // Everything the game looks at while starting is set up before the splash loads: port, key,
    // scenes, SDK and stored keys. Setting a stored key after LoadNow could come too late for the
    // choice between the panel and an automatic sign-in.
    world_ = std::make_unique<engine::World>(gametest::QuietOptions(folder_.string()));
    gametest::UseTestBuildSettings(*world_, server_.port());
    if (withKey) world_->resources().SetText("PublicKey", gametest::TestKey().PublicKeyXml());
    game::RegisterScenes(*world_);
    auto sdk = std::make_unique<logintest::FakeSocialSdk>(*world_);
    // The pointer is taken before ownership moves to Install below. It lets a test change the fake
    // later, and it is renewed by every launch because each world gets its own fake.
    sdk_ = sdk.get();
    if (social) social(*sdk_);
    sdk::social::SocialSdk::Install(*world_, std::move(sdk));
    if (prepare) prepare(world_->settings());
    world_->scenes().LoadNow(game::SceneIndex::Splash);
    ASSERT_TRUE(gametest::PumpUntil(*world_, [&] { return world_->scenes().activeName() == "Login"; }));
    world_->RunFrames(2);
  }

  // An account counts as stored when firstLogin is 1. LoginType then tells its kind, as the tests
  // here use it: 1 for a guest, 2 for a social account, 3 for a personal one. A guest needs no
  // stored password.
  static void ReturningGuest(engine::SettingsStore& s) {
    s.SetInt(PrefKeys::firstLogin, 1);
    s.SetInt(PrefKeys::LoginType, 1);
    s.SetString(PrefKeys::username, "Guest1234567");
  }

  Login& screen() { return *engine::FindObjectOfType<Login>(); }
  // An object that is active itself but sits under a hidden parent counts as not shown, and so
  // does an empty reference.
  bool Shown(const engine::Ref<engine::GameObject>& o) { return o && o->activeInHierarchy(); }
  bool ChoiceShown() { return Shown(screen().LoginSelectionObj); }
  bool FormShown() { return Shown(screen().ControlPanel); }
  bool OverlayShown() { return Shown(screen().LoadingObj); }
  std::string Feedback() { return screen().FeedbackText->text; }
  engine::SettingsStore& settings() { return world_->settings(); }
  // Returns the outcome rather than a bool, so a test can tell a covered button from one that is
  // disabled.
  Outcome Click(const char* name) { return engine::UiDriver(*world_).ClickOutcome(name); }

  std::optional<Request> NextRequest(std::chrono::milliseconds timeout = std::chrono::seconds(5)) {
    // Frames run while waiting: a request may go out from a routine.
    auto end = std::chrono::steady_clock::now() + timeout;
    // The limit is real time, while each round also moves the game's own clock by one frame. The
    // queue is polled before the limit is checked, so even a very short timeout looks at least
    // once. Running out of time gives nullopt, which tests use both as a failure and as proof of
    // silence.
    for (;;) {
      if (auto m = server_.WaitForMessage(std::chrono::milliseconds(1))) {
        Request r;
        r.tag = m->Tag();
        auto reader = m->GetReader();
        // The fields have to be read in the order they were written: name, encrypted password,
        // social id, and for AddUser also cash and display name.
        r.name = reader.ReadString();
        auto plain = gametest::TestKey().Decrypt(reader.ReadBytes());
        // A password that cannot be decrypted stays empty, so the comparison in the test fails
        // instead of the helper.
        if (plain) r.password.assign(plain->begin(), plain->end());
        r.fbId = reader.ReadString();
        if (r.tag == S::AddUser) {
          r.cash = reader.ReadInt64();
          r.displayName = reader.ReadString();
        }
        return r;
      }
      if (std::chrono::steady_clock::now() > end) return std::nullopt;
      world_->RunFrame();
    }
  }
  void Reply(uint16_t tag, std::vector<uint8_t> payload = {}) { server_.Send(tag, payload); }
  void ReplyCode(uint16_t tag, uint8_t code) { Reply(tag, {code}); }
  void ReplySignedIn() {
    net::MessageWriter w;
    // The sign-in reply carries a 64-bit number followed by a string; the game reads them in this
    // order.
    w.WriteInt64(50000).WriteString("42");
    Reply(S::LoginSuccess, {w.Data().begin(), w.Data().end()});
  }
  bool PumpUntil(const std::function<bool()>& done) { return gametest::PumpUntil(*world_, done); }
  void SignInThenLogOut(const std::string& name);
  // Lets replies in flight arrive and be handled.
  void Settle() {
    // The condition never becomes true, so this keeps running frames until the 0.2 limit is used
    // up. Its false result is expected and ignored.
    gametest::PumpUntil(
        *world_, [] { return false; }, 0.2);
  }

  gametest::LoopbackServer server_;
  // The game makes the profile folder at its first start.
  test_support::TempDir temp_{"login"};
  // Built from temp_, so it must stay declared after it. The folder itself is not created here.
  std::filesystem::path folder_ = temp_ / "profile";
  std::unique_ptr<engine::World> world_;
  logintest::FakeSocialSdk* sdk_ = nullptr;
};

TEST_F(LoginScreen, FirstStartShowsTheChoicePanelAndSendsNothing) {
  StartGame();
  EXPECT_TRUE(ChoiceShown());
  EXPECT_FALSE(FormShown());
  EXPECT_FALSE(OverlayShown());
  // No frames run during this wait. Launch has already run frames on the sign-in screen, so a
  // request sent at start-up would be on its way by now.
  EXPECT_FALSE(server_.WaitForMessage(std::chrono::milliseconds(300)));
}

TEST_F(LoginScreen, GuestChoiceCreatesAnAccountSignsInAndLoadsTheMainMenu) {
  StartGame();
  ASSERT_EQ(Click("GuestButton"), Outcome::Clicked);
  EXPECT_EQ(screen().StatusText(), "Creating User...");
  auto create = NextRequest();
  ASSERT_TRUE(create);
  EXPECT_EQ(create->tag, S::AddUser);
  std::smatch m;
  ASSERT_TRUE(std::regex_match(create->name, m, std::regex("Guest(\\d+)"))) << create->name;
  EXPECT_EQ(create->password, "guest-secret");
  EXPECT_EQ(create->fbId, "notfb");
  // A guest account is created with 50000, a linked social account with 100000 in the test further
  // down.
  EXPECT_EQ(create->cash, 50000);
  EXPECT_EQ(create->displayName, create->name);

  Reply(S::AddUserSuccess);
  // Creating the account does not sign it in. The game sends a second request with the same name
  // and password, and the menu loads after that one is answered.
  auto login = NextRequest();
  ASSERT_TRUE(login);
  EXPECT_EQ(login->tag, S::LoginUser);
  EXPECT_EQ(login->name, create->name);
  EXPECT_EQ(login->password, "guest-secret");
  // The sign-in request writes this value with a capital F, the create request above without one.
  // The comparison is exact, so the two expected texts must stay different.
  EXPECT_EQ(login->fbId, "notFb");
  EXPECT_EQ(settings().GetInt(PrefKeys::LoginType), 1);
  EXPECT_EQ(settings().GetInt(PrefKeys::firstLogin), 1);

  ReplySignedIn();
  ASSERT_TRUE(PumpUntil([&] { return world_->scenes().activeName() == "MainMenu_horse"; }));
  EXPECT_FALSE(game::GameManager::Instance().isFbLogin);
}

TEST_F(LoginScreen, ATakenGuestNameDrawsANewNameAndSendsAgain) {
  StartGame();
  ASSERT_EQ(Click("GuestButton"), Outcome::Clicked);
  std::set<std::string> names;
  for (int attempt = 0; attempt < 3; ++attempt) {
    auto create = NextRequest();
    ASSERT_TRUE(create);
    ASSERT_EQ(create->tag, S::AddUser);
    names.insert(create->name);
    // The stored name follows each new draw, so the name kept on the device is the one last sent
    // to the server.
    EXPECT_EQ(settings().GetString(PrefKeys::username), create->name);
    // Code 1 on AddUserFailed means that the name is taken.
    ReplyCode(S::AddUserFailed, 1);
  }
  auto again = NextRequest();
  ASSERT_TRUE(again);
  EXPECT_EQ(again->tag, S::AddUser);
  names.insert(again->name);
  // Four requests have gone out by now: the first and one after each of three refusals. Asking for
  // three different names leaves room for one random draw to repeat an earlier one.
  EXPECT_GE(names.size(), 3u) << "a refused guest name must be replaced by a new one";
  EXPECT_TRUE(OverlayShown());
}

TEST_F(LoginScreen, ARefusedAutomaticGuestSignInIsRepeatedThreeTimesBeforeAnyMessage) {
  StartGame(ReturningGuest);
  // Four rounds are the first attempt and its three repeats. In each the overlay has to stay up
  // and the choice panel hidden, so the player sees nothing of the refusals until the last.
  for (int attempt = 0; attempt < 4; ++attempt) {
    auto login = NextRequest();
    ASSERT_TRUE(login) << "attempt " << attempt;
    EXPECT_EQ(login->tag, S::LoginUser);
    EXPECT_EQ(login->name, "Guest1234567");
    EXPECT_EQ(login->password, "guest-secret");
    EXPECT_TRUE(OverlayShown());
    EXPECT_FALSE(ChoiceShown());
    ReplyCode(S::LoginFailed, 1);
  }
  ASSERT_TRUE(PumpUntil([&] { return ChoiceShown(); }));
  EXPECT_FALSE(OverlayShown());
  // After the fourth refusal the repeats have to end; a fifth request would show up here.
  EXPECT_FALSE(server_.WaitForMessage(std::chrono::milliseconds(200)));
}

// Each case that must fail breaks one condition and meets the others, so a failure points at that
// condition. The accented letter takes two bytes in UTF-8 but is one character: a check on bytes
// would count 2 and enable the buttons, a check on characters counts 1 and does not.
TEST_F(LoginScreen, FormButtonsNeedAConnectionTwoCharactersInEachFieldAndTheKey) {
  struct Case {
    const char* name;
    const char* user;
    const char* password;
    bool withKey;
    bool disconnect;
    bool usable;
  } cases[] = {
      {"everything there", "ab", "cd", true, false, true},
      {"short user name", "a", "secret", true, false, false},
      {"short password", "rider", "x", true, false, false},
      {"two-byte letter counts once", "é", "secret", true, false, false},
      {"no public key", "rider", "secret", false, false, false},
      {"disconnected", "rider", "secret", true, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StartGame({}, c.withKey);
    ASSERT_EQ(Click("PersonalButton"), Outcome::Clicked);
    ASSERT_TRUE(FormShown());
    screen().UsernameInput->SetText(c.user);
    screen().PasswordInput->SetText(c.password);
    if (c.disconnect) {
      // Closed from the game's side, with the server still there, so the fields and the key stay
      // valid and the connection is the one thing missing.
      game::GameControl::Client()->Close();
    }
    // The buttons and the alert are updated by running frames, not by setting the text or closing
    // the client.
    world_->RunFrames(2);
    // Without a connection the watchdog's alert covers the form as well.
    const Outcome expected = c.usable ? Outcome::Clicked : c.disconnect ? Outcome::Covered : Outcome::NotInteractable;
    EXPECT_EQ(screen().LoginButton->interactable, c.usable);
    EXPECT_EQ(screen().AddUserButton->interactable, c.usable);
    // The usable case is judged by the flags alone; a click there would send a sign-in request.
    if (!c.usable) {
      EXPECT_EQ(Click("LoginButton"), expected);
    }
  }
}

TEST_F(LoginScreen, APersonalAccountMadeInTheFormSignsInWithItsTypedPasswordNowAndAtTheNextStart) {
  StartGame();
  ASSERT_EQ(Click("PersonalButton"), Outcome::Clicked);
  EXPECT_EQ(screen().PasswordInput->text(), "") << "the form must not open with the guest password in it";
  screen().UsernameInput->SetText("rider");
  screen().PasswordInput->SetText("hunter22");
  // The form opened with empty fields and disabled buttons, so a frame has to pass before the
  // create button accepts the click.
  world_->RunFrames(1);
  ASSERT_EQ(Click("AddUserButton"), Outcome::Clicked);
  auto create = NextRequest();
  ASSERT_TRUE(create);
  EXPECT_EQ(create->tag, S::AddUser);
  EXPECT_EQ(create->name, "rider");
  EXPECT_EQ(create->password, "hunter22");
  Reply(S::AddUserSuccess);
  auto login = NextRequest();
  ASSERT_TRUE(login);
  EXPECT_EQ(login->password, "hunter22");
  ReplySignedIn();
  ASSERT_TRUE(PumpUntil([&] { return world_->scenes().activeName() == "MainMenu_horse"; }));

  NextStart();
  // Nothing is clicked after the restart. The request comes from the stored profile alone, which
  // shows that the typed password was kept and not the guest one.
  auto again = NextRequest();
  ASSERT_TRUE(again);
  EXPECT_EQ(again->tag, S::LoginUser);
  EXPECT_EQ(again->name, "rider");
  EXPECT_EQ(again->password, "hunter22");
}

// The codes mean the same in each table row: 1 is a refusal of the name or of the name and
// password together, 2 is a failure on the server. Both ways in, automatic and through the form,
// have to end on the form.
TEST_F(LoginScreen, RefusalsOfAPersonalAccountEndOnTheFormWithAMessage) {
  struct Case {
    const char* name;
    uint16_t tag;
    uint8_t code;
    bool automatic;  // a stored account signing in at start-up, else the create button
    const char* message;
  } cases[] = {
      {"unknown password at start-up", S::LoginFailed, 1, true, Login::kUnknownCombination},
      {"server failure at start-up", S::LoginFailed, 2, true, Login::kServerFailed},
      {"name taken", S::AddUserFailed, 1, false, Login::kNameTaken},
      {"creation failed", S::AddUserFailed, 2, false, Login::kServerFailed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.automatic) {
      StartGame([](engine::SettingsStore& s) {
        s.SetInt(PrefKeys::firstLogin, 1);
        s.SetInt(PrefKeys::LoginType, 3);
        s.SetString(PrefKeys::username, "rider");
        s.SetString(PrefKeys::password, "hunter22");
      });
    } else {
      StartGame();
      ASSERT_EQ(Click("PersonalButton"), Outcome::Clicked);
      screen().UsernameInput->SetText("rider");
      screen().PasswordInput->SetText("hunter22");
      world_->RunFrames(1);
      ASSERT_EQ(Click("AddUserButton"), Outcome::Clicked);
    }
    // Taking the request off the queue here matters for the last check of the round, which would
    // otherwise find this one and not a further one.
    ASSERT_TRUE(NextRequest());
    ReplyCode(c.tag, c.code);
    ASSERT_TRUE(PumpUntil([&] { return FormShown(); }));
    EXPECT_FALSE(OverlayShown());
    EXPECT_EQ(Feedback(), c.message);
    EXPECT_EQ(screen().FeedbackText->color, Login::kYellow);
    // The name stays in the field, also when the account came from the profile and the form was
    // never opened by the player.
    EXPECT_EQ(screen().UsernameInput->text(), "rider");
    Settle();
    // Settle has run the frames in which an unwanted repeat would be sent, so this wait just has
    // to let it arrive.
    EXPECT_FALSE(server_.WaitForMessage(std::chrono::milliseconds(100))) << "nothing further is sent";
  }
}

// The rule belongs to the form: social accounts are created under names such as 100001, which
// begin with a digit. The refusal is made by the game itself, so the form stays open, no overlay
// appears and the server hears nothing.
TEST_F(LoginScreen, ACreateAccountNameBeginningWithADigitIsNotSent) {
  StartGame();
  ASSERT_EQ(Click("PersonalButton"), Outcome::Clicked);
  screen().UsernameInput->SetText("7rider");
  screen().PasswordInput->SetText("hunter22");
  world_->RunFrames(1);
  ASSERT_EQ(Click("AddUserButton"), Outcome::Clicked);
  EXPECT_TRUE(FormShown());
  EXPECT_FALSE(OverlayShown());
  EXPECT_EQ(Feedback(), Login::kNameBeginsWithDigit);
  EXPECT_FALSE(server_.WaitForMessage(std::chrono::milliseconds(300)));
}

TEST_F(LoginScreen, AFacebookPlayerRefusedWithCode1SeesTheChoicePanelNowAndAtTheNextStart) {
  auto linked = [](engine::SettingsStore& s) {
    s.SetInt(PrefKeys::firstLogin, 1);
    s.SetInt(PrefKeys::LoginType, 2);
    s.SetString(PrefKeys::username, "100001");
    s.SetString(PrefKeys::password, "linked-secret");
  };
  StartGame(linked, true, [](logintest::FakeSocialSdk& sdk) {
    // The SDK already has its user and the directory knows the profile, so the sign-in runs
    // without a click.
    sdk.loggedIn = true;
    sdk.graph["/me?fields=name,id"] = {{}, R"({"name":"Amira Stone","id":"100001"})", nullptr};
  });
  EXPECT_EQ(screen().StatusText(), "Connecting Facebook...");
  auto login = NextRequest();
  ASSERT_TRUE(login);
  EXPECT_EQ(login->tag, S::LoginUser);
  EXPECT_EQ(login->name, "100001");
  EXPECT_EQ(login->fbId, "100001");
  EXPECT_EQ(login->password, "linked-secret");
  ReplyCode(S::LoginFailed, 1);
  ASSERT_TRUE(PumpUntil([&] { return ChoiceShown(); }));
  EXPECT_FALSE(OverlayShown());
  // Clearing this key is what makes the next start show the choice panel instead of trying the
  // refused account again.
  EXPECT_EQ(settings().GetInt(PrefKeys::firstLogin), 0);
  Settle();
  EXPECT_FALSE(server_.WaitForMessage(std::chrono::milliseconds(50))) << "one sign-in request, not one per check";

  // The restart keeps the profile but installs a fresh fake without the setup above, so what is
  // tested here is the stored state.
  NextStart();
  EXPECT_TRUE(ChoiceShown());
  EXPECT_FALSE(OverlayShown());
}

TEST_F(LoginScreen, AFirstFacebookSignInCreatesTheLinkedAccountThenSignsIn) {
  StartGame();
  sdk_->graph["/me?fields=name,id"] = {{}, R"({"name":"Amira Stone","id":"100001"})", nullptr};
  ASSERT_EQ(Click("FacebookButton"), Outcome::Clicked);
  EXPECT_EQ(screen().StatusText(), "Login FaceBook...");
  auto create = NextRequest();
  ASSERT_TRUE(create);
  EXPECT_EQ(create->tag, S::AddUser);
  // The social id serves as both account name and social id, while the readable name from the
  // profile travels as the display name.
  EXPECT_EQ(create->name, "100001");
  EXPECT_EQ(create->fbId, "100001");
  EXPECT_EQ(create->password, "linked-secret");
  EXPECT_EQ(create->cash, 100000);
  EXPECT_EQ(create->displayName, "Amira Stone");
  Reply(S::AddUserSuccess);
  auto login = NextRequest();
  // As with a guest, creation is followed by a separate sign-in, and the status text changes with
  // it.
  ASSERT_TRUE(login);
  EXPECT_EQ(login->tag, S::LoginUser);
  EXPECT_EQ(login->name, "100001");
  EXPECT_EQ(screen().StatusText(), "Connecting Facebook...");
  ReplySignedIn();
  ASSERT_TRUE(PumpUntil([&] { return world_->scenes().activeName() == "MainMenu_horse"; }));
  EXPECT_TRUE(game::GameManager::Instance().isFbLogin);
  EXPECT_EQ(settings().GetInt(PrefKeys::LoginType), 2);
}

TEST_F(LoginScreen, AnAlreadySignedInRefusalIsRetriedAFewTimesThenExplained) {
  StartGame([](engine::SettingsStore& s) {
    s.SetInt(PrefKeys::firstLogin, 1);
    s.SetInt(PrefKeys::LoginType, 3);
    s.SetString(PrefKeys::username, "rider");
    s.SetString(PrefKeys::password, "hunter22");
  });
  // The bound is inclusive: the first attempt plus kMaxAlreadySignedInRetries repeats. With a
  // limit of 2, for example, three requests would be answered with code 3 before the form appears.
  for (int attempt = 0; attempt <= Login::kMaxAlreadySignedInRetries; ++attempt) {
    auto login = NextRequest();
    ASSERT_TRUE(login) << "attempt " << attempt;
    EXPECT_EQ(login->password, "hunter22");
    ReplyCode(S::LoginFailed, 3);
  }
  ASSERT_TRUE(PumpUntil([&] { return FormShown(); }));
  EXPECT_EQ(Feedback(), Login::kSignedInElsewhere);
  // NextRequest keeps frames running while it waits, so a repeat that the game had put off by a
  // short delay would be caught too.
  EXPECT_FALSE(NextRequest(std::chrono::milliseconds(1500)));
}

TEST_F(LoginScreen, ATrainingRideClosesTheConnectionAndGoesToTheRaceScene) {
  StartGame();
  int offline = 0;
  // Subscribed before the scene loads again, so a call made while the new screen starts is
  // counted. The returned subscription is kept in a variable for as long as the count matters.
  auto sub = Login::OnOfflineModeCall().Subscribe([&] { ++offline; });
  game::GameManager::Instance().isTrainingMode = true;
  // The screen has already started once in normal mode. Loading it again lets it start with the
  // training flag set.
  world_->scenes().Load("Login");
  ASSERT_TRUE(PumpUntil([&] { return world_->scenes().activeIndex() == game::SceneIndex::Race; }));
  EXPECT_EQ(offline, 1);
  EXPECT_TRUE(server_.WaitForDisconnect());
  // Both a missing client and one that is no longer connected pass.
  EXPECT_FALSE(game::GameControl::Client() && game::GameControl::Client()->Connected());
}

// A stored account that signs in by itself reaches the menu, where the player presses Logout.
void LoginScreen::SignInThenLogOut(const std::string& name) {
  auto first = NextRequest();
  // A fatal check in this helper leaves the helper but not the test that called it, so callers
  // wrap the call in ASSERT_NO_FATAL_FAILURE.
  ASSERT_TRUE(first);
  ASSERT_EQ(first->name, name);
  ReplySignedIn();
  ASSERT_TRUE(PumpUntil([&] { return world_->scenes().activeName() == "MainMenu_horse"; }));
  world_->RunFrames(2);

  ASSERT_EQ(Click("LogoutButton"), Outcome::Clicked);
  // Read straight from the server and not through NextRequest, because these messages do not have
  // the layout of a sign-in request.
  auto logout = server_.WaitForMessage();
  // The menu asks for the account's horses as it starts.
  while (logout && logout->Tag() == S::GetMyHorses) logout = server_.WaitForMessage();
  ASSERT_TRUE(logout);
  EXPECT_EQ(logout->Tag(), S::LogoutUser);
  Reply(S::LogoutSuccess);
  ASSERT_TRUE(PumpUntil([&] { return world_->scenes().activeName() == "Login" && ChoiceShown(); }));
  // The panel is checked again after a pause: an automatic sign-in starting late would have raised
  // the overlay by then.
  Settle();
  EXPECT_TRUE(ChoiceShown());
  EXPECT_FALSE(OverlayShown()) << screen().StatusText();
  // Leaving the room goes out with the sign-out reply; no sign-in until the player chooses.
  while (auto m = server_.WaitForMessage(std::chrono::milliseconds(100))) EXPECT_EQ(m->Tag(), net::RoomSubjects::Leave);
}

// "Logout" used to sign the same account straight back in, so a player could never switch. After
// it the choice panel shows and nothing is sent; choosing the same kind signs the stored account in
// again rather than making a new one.
TEST_F(LoginScreen, LogoutShowsTheChoicePanelAndTheSameKindSignsTheSameAccountInAgain) {
  // One row per kind of account: how it is stored, the button that picks it again, and the name
  // and password that the second sign-in has to carry.
  struct Case {
    const char* kind;
    std::function<void(engine::SettingsStore&)> account;
    const char* button;
    const char* name;
    const char* password;
  } cases[] = {
      {"guest", ReturningGuest, "GuestButton", "Guest1234567", "guest-secret"},
      {"personal",
       [](engine::SettingsStore& s) {
         s.SetInt(PrefKeys::firstLogin, 1);
         s.SetInt(PrefKeys::LoginType, 3);
         s.SetString(PrefKeys::username, "rider");
         s.SetString(PrefKeys::password, "hunter22");
       },
       "PersonalButton", "rider", "hunter22"},
      {"social",
       [](engine::SettingsStore& s) {
         s.SetInt(PrefKeys::firstLogin, 1);
         s.SetInt(PrefKeys::LoginType, 2);
         s.SetString(PrefKeys::username, "100001");
         s.SetString(PrefKeys::password, "linked-secret");
       },
       "FacebookButton", "100001", "linked-secret"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    const bool social = std::string(c.kind) == "social";
    StartGame(c.account, true, [social](logintest::FakeSocialSdk& sdk) {
      sdk.loggedIn = social;  // the SDK remembers its user across runs
      sdk.graph["/me?fields=name,id"] = {{}, R"({"name":"Amira Stone","id":"100001"})", nullptr};
    });
    ASSERT_NO_FATAL_FAILURE(SignInThenLogOut(c.name));
    // The guest and social buttons lead to a request by themselves. The personal button opens the
    // form, which needs a further click below.
    ASSERT_EQ(Click(c.button), Outcome::Clicked);
    EXPECT_EQ(sdk_->loggedIn, social) << "the social SDK keeps only the social account signed in";
    if (std::string(c.kind) == "personal") {
      // The test types nothing into the form. The name has to be filled in already, and the
      // password checked at the end of the round has to come from the stored account.
      EXPECT_EQ(screen().UsernameInput->text(), "rider");
      ASSERT_TRUE(FormShown());
      world_->RunFrames(1);
      ASSERT_EQ(Click("LoginButton"), Outcome::Clicked);
    }
    auto again = NextRequest();
    ASSERT_TRUE(again);
    // A sign-in request and not AddUser: logging out must not make the game forget that the
    // account exists.
    EXPECT_EQ(again->tag, S::LoginUser);
    EXPECT_EQ(again->name, c.name);
    EXPECT_EQ(again->password, c.password);
  }
}

// A social player who signs out and picks another kind leaves the social account: the SDK would
// otherwise sign it in again at the next start, over the new account.
TEST_F(LoginScreen, AfterLogoutAnotherKindSignsTheSocialSdkOut) {
  // Starts as a linked player whom both the profile and the SDK remember, which is the state where
  // leaving the social account makes a difference.
  StartGame(
      [](engine::SettingsStore& s) {
        s.SetInt(PrefKeys::firstLogin, 1);
        s.SetInt(PrefKeys::LoginType, 2);
        s.SetString(PrefKeys::username, "100001");
        s.SetString(PrefKeys::password, "linked-secret");
      },
      true,
      [](logintest::FakeSocialSdk& sdk) {
        sdk.loggedIn = true;
        sdk.graph["/me?fields=name,id"] = {{}, R"({"name":"Amira Stone","id":"100001"})", nullptr};
      });
  ASSERT_NO_FATAL_FAILURE(SignInThenLogOut("100001"));
  ASSERT_EQ(Click("GuestButton"), Outcome::Clicked);
  EXPECT_FALSE(sdk_->loggedIn);
  auto create = NextRequest();
  ASSERT_TRUE(create);
  EXPECT_EQ(create->tag, S::AddUser);  // this device had no guest yet
}

// "Sign in with Facebook" used to drop back to the choice panel without a word.
TEST_F(LoginScreen, AFailedSocialSignInSaysWhyOnTheChoicePanelAndInTheLog) {
  using sdk::social::GraphResult;
  using sdk::social::LoginResult;
  // An empty login leaves the fake without an answer, which plays the unreachable network. An
  // empty profile leaves the directory without an entry. In the last row the login works and the
  // profile request fails, so the message comes from the second step.
  struct Case {
    const char* name;
    std::optional<LoginResult> login;
    std::optional<GraphResult> profile;
    const char* shown;
  } cases[] = {
      {"social network unreachable", std::nullopt, std::nullopt, "Facebook could not be reached"},
      {"no social user", LoginResult{"no social account is set for this profile", false, {}}, std::nullopt,
       "Facebook sign-in failed: no social account is set for this profile"},
      {"cancelled", LoginResult{{}, true, {}}, std::nullopt, "Facebook sign-in was cancelled."},
      {"profile refused", LoginResult{{}, false, R"({"user_id":"100001"})"},
       GraphResult{"the directory is down", {}, nullptr}, "Facebook did not send your profile: the directory is down"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    StartGame({}, true, [&](logintest::FakeSocialSdk& sdk) {
      sdk.loginAnswer = c.login;
      if (c.profile) sdk.graph["/me?fields=name,id"] = *c.profile;
    });
    // Tied to the log of this round's world, so it is made after StartGame and is gone before the
    // next round replaces that world.
    engine::LogCapture lines(world_->log());
    ASSERT_EQ(Click("FacebookButton"), Outcome::Clicked);
    ASSERT_TRUE(PumpUntil([&] { return ChoiceShown(); }));
    EXPECT_FALSE(OverlayShown());
    // A search that may match only at position 0 is a test for a prefix: the panel may add more
    // text after the expected words.
    EXPECT_EQ(screen().ChoiceText->text.rfind(c.shown, 0), 0u) << screen().ChoiceText->text;
    EXPECT_TRUE(lines.Contains(engine::LogLevel::Warning, "social sign-in failed: "));
  }
  // The message goes once the player chooses again.
  ASSERT_EQ(Click("GuestButton"), Outcome::Clicked);
  // Uses the world left by the last case, where the panel still shows its message before the
  // click.
  EXPECT_TRUE(screen().ChoiceText->text.empty());
}

TEST_F(LoginScreen, CancelShowsTheFormWithAWhitePrompt) {
  StartGame();
  // Called directly on the screen, with no request pending and no refusal before it.
  screen().Cancel();
  EXPECT_TRUE(FormShown());
  EXPECT_EQ(Feedback(), Login::kEnterCredentials);
  // White sets the plain prompt apart from refusals, which the form shows in kYellow.
  EXPECT_EQ(screen().FeedbackText->color, engine::Color::white());
}

}  // namespace
