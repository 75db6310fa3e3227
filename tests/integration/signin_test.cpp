// The sign-in screen and the social bridge of real client worlds against a real in-process
// server: accounts of every kind, automatic sign-in at the next start of a profile and the social
// directory.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

#include "engine/core/object_api.hpp"
#include "engine/platform/resources.hpp"
#include "engine/platform/settings_store.hpp"
#include "engine/ui/input_field.hpp"
#include "engine/ui/text.hpp"
#include "engine/ui/ui_driver.hpp"
#include "game/core/build_settings.hpp"
#include "game/core/game_manager.hpp"
#include "game/core/pref_keys.hpp"
#include "game/login/fb_wala_kaam.hpp"
#include "game/login/login.hpp"
#include "game/login/social_setup.hpp"
#include "game/scenes/scene_list.hpp"
#include "sdk/social/local_social_sdk.hpp"
#include "server/server.hpp"
#include "tests/support/temp_dir.hpp"
#include "tests/support/test_server.hpp"
#include "tests/support/test_world.hpp"

namespace {

namespace fs = std::filesystem;
using game::PrefKeys;

// One run of the game on a profile folder, as the program starts it.
class GameRun {
 public:
  // Builds one client world whose settings live in the given profile folder, so two runs on the
  // same folder share what the first one stored. The server's port and web address, the key text,
  // the scenes and the social side are all in place before the splash scene is loaded, because
  // loading it sets the game going.
  GameRun(const testing_support::TestServer& server, const fs::path& profile, const std::string& socialUser = {}) {
    world_ = std::make_unique<engine::World>(gametest::QuietOptions(profile.string()));
    gametest::UseTestBuildSettings(*world_, server.Port());
    {
      // BuildSettings::Current() takes no world, so the scope says which one is meant; a test may
      // hold two worlds at once.
      engine::World::Scope scope(*world_);
      game::BuildSettings::Current().webBaseUrl = server.WebUrl();
    }
    world_->resources().SetText("PublicKey", gametest::TestKey().PublicKeyXml());
    game::RegisterScenes(*world_);
    // A falsy result is expected with an empty socialUser too: a profile without one still has to
    // reach the sign-in screen.
    EXPECT_FALSE(game::SetUpSocial(*world_, socialUser));
    world_->scenes().LoadNow(game::SceneIndex::Splash);
  }
  engine::World& world() { return *world_; }
  // Runs frames until the named scene is the active one, and gives false if that has not happened
  // when the time is up.
  bool ReachScene(const std::string& name, double seconds = 20) {
    return gametest::PumpUntil(
        *world_, [&] { return world_->scenes().activeName() == name; }, seconds);
  }
  // Looks at the whole chain of parents: a control that is itself active under a hidden panel does
  // not count as shown, and neither does a name that is not found.
  bool Shown(const char* name) {
    engine::World::Scope scope(*world_);
    auto* o = engine::GameObject::Find(name);
    return o && o->activeInHierarchy();
  }
  // Waits for a control to show and clicks it as a player would.
  bool ClickWhenShown(const char* name) {
    if (!gametest::PumpUntil(
            *world_, [&] { return Shown(name); }, 20))
      return false;
    // One more frame runs between seeing the control and clicking it, so the click does not land
    // in the same frame state in which it first appeared.
    world_->RunFrames(1);
    return engine::UiDriver(*world_).Click(name);
  }
  engine::SettingsStore& settings() { return world_->settings(); }

 private:
  std::unique_ptr<engine::World> world_;
};

class SignIn : public ::testing::Test {
 protected:
  void SetUp() override { server_.Start(); }
  // Declared before server_, whose initializer takes its path; members are destroyed in reverse,
  // so the folder also outlasts the server.
  testing_support::DataDir data_{"signin-server"};
  // With its web services, and so the social directory, on a free loopback port.
  testing_support::TestServer server_{data_.Path(), [](server::ServerSettings& s) {
                                        s.httpPort = 0;
                                        s.workers = 1;
                                      }};
  // The two folders share a label but stand for two separate players' profiles.
  test_support::TempDir profileDir_{"signin-profile"};
  test_support::TempDir profile2Dir_{"signin-profile"};
  fs::path profile_ = profileDir_.Path();
  fs::path profile2_ = profile2Dir_.Path();
};

// The inner block ends the first run before the second begins, so only the profile folder and the
// server carry anything over. The second run clicks nothing: reaching the menu shows that the
// stored sign-in was used.
TEST_F(SignIn, AFreshProfileCreatesAGuestAndTheNextStartSignsInByItself) {
  std::string name;
  {
    GameRun run(server_, profile_);
    ASSERT_TRUE(run.ClickWhenShown("GuestButton"));
    ASSERT_TRUE(run.ReachScene("MainMenu_horse"));
    name = run.settings().GetString(PrefKeys::username);
    // The stored kind of sign-in: 1 after the guest button, 3 after the personal form in the next
    // test.
    EXPECT_EQ(run.settings().GetInt(PrefKeys::LoginType), 1);
    engine::World::Scope scope(run.world());
    EXPECT_EQ(game::GameManager::Instance().Mycash, 50000);
  }
  GameRun again(server_, profile_);
  ASSERT_TRUE(again.ReachScene("MainMenu_horse"));
  // The choice of sign-in kinds must not be on show after an automatic sign-in, and the name below
  // must be the same guest, not a newly made one.
  EXPECT_FALSE(again.Shown("LoginSelection"));
  EXPECT_EQ(again.settings().GetString(PrefKeys::username), name);
}

TEST_F(SignIn, APersonalAccountMadeInTheFormSignsInByItselfAtTheNextStart) {
  {
    GameRun run(server_, profile_);
    ASSERT_TRUE(run.ClickWhenShown("PersonalButton"));
    {
      engine::World::Scope scope(run.world());
      auto* login = engine::FindObjectOfType<game::Login>();
      // Sets the text straight on the fields; only the button that follows goes through the UI
      // driver.
      login->UsernameInput->SetText("rider");
      login->PasswordInput->SetText("hunter22");
    }
    ASSERT_TRUE(run.ClickWhenShown("AddUserButton"));
    ASSERT_TRUE(run.ReachScene("MainMenu_horse"));
  }
  GameRun again(server_, profile_);
  ASSERT_TRUE(again.ReachScene("MainMenu_horse"));
  EXPECT_EQ(again.settings().GetInt(PrefKeys::LoginType), 3);
}

// The first run stays alive while the second signs in, each on its own profile, so the list is
// asked for with both users known to the server.
TEST_F(SignIn, SocialUsersSignInAndSeeEachOtherAsFriends) {
  GameRun first(server_, profile_, "100001");
  ASSERT_TRUE(first.ClickWhenShown("FacebookButton"));
  ASSERT_TRUE(first.ReachScene("MainMenu_horse"));
  first.world().RunFrames(2);
  {
    engine::World::Scope scope(first.world());
    EXPECT_EQ(engine::GameObject::Find("MyName")->GetComponent<engine::Text>()->text, "Amira Stone");
    EXPECT_TRUE(game::GameManager::Instance().isFbLogin);
    EXPECT_EQ(game::GameManager::Instance().MyFbId, "100001");
    // A social account starts with 100000, where the guest above starts with 50000.
    EXPECT_EQ(game::GameManager::Instance().Mycash, 100000);
  }

  GameRun second(server_, profile2_, "100002");
  std::vector<game::FriendProperties> friends;
  bool heard = false;
  // Declared after the world, the list and the flag, so it is destroyed before them: the callback
  // holds references to the last two. Subscribing comes before the click so that the list cannot
  // arrive unheard.
  engine::Subscription sub;
  {
    engine::World::Scope scope(second.world());
    sub = game::fbWalaKaam::AddFbFrndDb().Subscribe([&](const std::vector<game::FriendProperties>& list) {
      friends = list;
      heard = true;
    });
  }
  ASSERT_TRUE(second.ClickWhenShown("FacebookButton"));
  ASSERT_TRUE(second.ReachScene("MainMenu_horse"));
  ASSERT_TRUE(gametest::PumpUntil(
      second.world(), [&] { return heard; }, 10));
  bool sawFirst = false;
  // One entry has to match in all three fields; other entries in the list do no harm.
  for (auto& f : friends) sawFirst |= f.Id == "100001" && f.Name == "Amira Stone" && f.Type == "FbLogin";
  EXPECT_TRUE(sawFirst);
}

TEST_F(SignIn, AProfileWithoutASocialUserIsToldWhy) {
  GameRun run(server_, profile_);
  ASSERT_TRUE(run.ClickWhenShown("FacebookButton"));
  ASSERT_TRUE(gametest::PumpUntil(
      run.world(), [&] { return run.Shown("LoginSelection"); }, 10));
  EXPECT_FALSE(run.Shown("LoadingObj"));
  engine::World::Scope scope(run.world());
  auto* message = engine::GameObject::Find("ChoiceMessage")->GetComponent<engine::Text>();
  EXPECT_NE(message->text.find("no social account is set for this profile"), std::string::npos) << message->text;
}

// The SDK against the directory itself: tokens, remembered sign-ins and pictures.
TEST_F(SignIn, TheSocialDirectoryChecksTokensAndServesPictures) {
  // No game is loaded here. The world supplies the main-thread queue handed to the SDK, and
  // running its frames is how each answer below is waited for.
  engine::World world(gametest::QuietOptions());
  sdk::social::LocalSocialSdk::Config config{server_.WebUrl() + "social/", "100003",
                                             (profile_ / "social_session.json").string(), 5};
  auto sdk = std::make_unique<sdk::social::LocalSocialSdk>(config, world.mainThreadQueue());
  std::optional<sdk::social::LoginResult> login;
  bool answered = false;
  sdk->LogInWithReadPermissions({"public_profile"}, [&](const auto& r) {
    login = r;
    answered = true;
  });
  ASSERT_TRUE(gametest::PumpUntil(world, [&] { return answered; }));
  ASSERT_TRUE(login && login->error.empty()) << (login ? login->error : "no answer");
  EXPECT_NE(login->rawResult.find("\"user_id\":\"100003\""), std::string::npos);
  EXPECT_TRUE(sdk->IsLoggedIn());
  // Masks out the read bit for others: 0640 & 0004 is 0 and passes, 0644 & 0004 is 0004 and fails.
  EXPECT_EQ(fs::status(profile_ / "social_session.json").permissions() & fs::perms::others_read, fs::perms::none);

  // A new run of the same profile is still signed in.
  auto again = std::make_unique<sdk::social::LocalSocialSdk>(config, world.mainThreadQueue());
  // No frame is run first, so the answer has to come from the session file and not from a request.
  EXPECT_TRUE(again->IsLoggedIn());
  // The same file under another social user is not.
  auto other = config;
  other.userId = "100004";
  EXPECT_FALSE(sdk::social::LocalSocialSdk(other, world.mainThreadQueue()).IsLoggedIn());

  sdk::social::GraphResult picture;
  // The flag is shared by the requests in this test and must be cleared before each, or the wait
  // would end at once on the previous answer.
  answered = false;
  sdk->GetPicture(sdk->PictureUrl("100001", 128, 128), [&](const auto& r) {
    picture = r;
    answered = true;
  });
  ASSERT_TRUE(gametest::PumpUntil(world, [&] { return answered; }));
  ASSERT_TRUE(picture.texture) << picture.error;
  EXPECT_EQ(picture.texture->width(), 128);
  EXPECT_EQ(picture.texture->height(), 128);

  answered = false;
  sdk->GetPicture(sdk->PictureUrl("nobody", 128, 128), [&](const auto& r) {
    picture = r;
    answered = true;
  });
  ASSERT_TRUE(gametest::PumpUntil(world, [&] { return answered; }));
  EXPECT_FALSE(picture.texture);
  EXPECT_NE(picture.error.find("404"), std::string::npos);

  // A token made up for another user is refused.
  std::string session = gametest::ReadFile((profile_ / "social_session.json").string());
  auto at = session.find("100003:");
  ASSERT_NE(at, std::string::npos);
  // Both replacements keep the length (7 and 8 characters) and change only the user id, in the
  // token and in the quoted field; the rest of the token is still the one issued for 100003.
  session.replace(at, 7, "100001:");
  session.replace(session.find("\"100003\""), 8, "\"100001\"");
  // The temporary stream is closed at the end of this statement, so the file is complete before
  // the next SDK reads it.
  std::ofstream(profile_ / "social_session.json") << session;
  auto forged = config;
  forged.userId = "100001";
  sdk::social::LocalSocialSdk impostor(forged, world.mainThreadQueue());
  // The local check passes because the file's id now agrees with the configured user; it is the
  // server that turns the token down, with the 401 below.
  ASSERT_TRUE(impostor.IsLoggedIn());
  sdk::social::GraphResult me;
  answered = false;
  impostor.API("/me?fields=name,id", sdk::social::HttpMethod::Get, [&](const auto& r) {
    me = r;
    answered = true;
  });
  ASSERT_TRUE(gametest::PumpUntil(world, [&] { return answered; }));
  EXPECT_NE(me.error.find("401"), std::string::npos) << me.rawResult;
}

}  // namespace
