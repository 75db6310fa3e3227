// The friend screens drawn by the real renderer in a window under our own Xvfb, over the main menu:
// the friend panel with online and offline friends, an incoming friend request and a room
// invitation; every text on them readable (4.5:1 at least), each with a way back (Close, and
// Escape). The pictures stay in the build folder (screenshots/).
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/input/input_system.hpp"
#include "engine/ui/ui_driver.hpp"
#include "friends_fixture.hpp"
#include "game/friends/friend_manager.hpp"
#include "game/friends/game_friend_info.hpp"
#include "game/friends/os_wala_kaam.hpp"
#include "game/login/login_manager.hpp"
#include "game/scenes/main_menu_scene.hpp"
#include "net/login_subjects.hpp"
#include "render/png_file.hpp"
#include "render/window_system.hpp"
#include "tests/support/text_contrast.hpp"
#include "tests/support/xvfb_server.hpp"

namespace {

namespace fs = std::filesystem;
using namespace friendstest;

class FriendScreenshot : public FriendsTest {
 protected:
  // One display server is shared by the whole suite. If it does not start, the reason is kept and
  // the null pointer makes SetUp skip the tests instead of failing them.
  static void SetUpTestSuite() {
    xvfb_ = new render_test::XvfbServer;
    if (!xvfb_->Start(&why_)) {
      delete xvfb_;
      xvfb_ = nullptr;
    }
  }
  static void TearDownTestSuite() {
    delete xvfb_;
    xvfb_ = nullptr;
  }

  void SetUp() override {
    if (!xvfb_) GTEST_SKIP() << why_;
    // Has to be set before the window is attached, since an X client finds its server through this
    // variable.
    setenv("DISPLAY", xvfb_->display().c_str(), 1);
    out_ = fs::path(GALLOPRA_TEST_BINARY_DIR) / "screenshots";
    fs::create_directories(out_);
    std::string why;
    window_ = render::WindowSystem::Attach(world, {}, &why);
    ASSERT_NE(window_, nullptr) << why;
    FriendsTest::SetUp();
    // Chosen before the test opens the menu, so the pictures show the real main menu behind the
    // friend screens.
    menuScene = game::BuildMainMenuScene;
    game::LoginManager::OnDataHandler(roomstest::Received(net::LoginSubjects::LoginSuccessAlready));
    SignInAs("acc1", "rider");
  }

  // Takes a picture of the next frame and reads it back from disk. The five frames before it let
  // new objects settle; the capture call itself just makes the request, and the frame that follows
  // draws and saves it.
  render::Picture Capture(const std::string& name) {
    world.RunFrames(5);
    const std::string path = (out_ / (name + ".png")).string();
    window_->CaptureNextFrame(path);
    world.RunFrame();
    EXPECT_TRUE(window_->captured()) << window_->captureError();
    render::Picture picture;
    std::string why;
    EXPECT_TRUE(render::ReadPicture(path, picture, &why)) << why;
    return picture;
  }
  bool Shown(const char* path) { return engine::UiDriver::FindObject(world, path) != nullptr; }
  // One frame takes in the key press, and the second after it gives the screen time to close.
  void Escape() {
    world.GetSystem<engine::InputSystem>().PressKey(engine::KeyCode::Escape);
    world.RunFrame();
    world.RunFor(1);
  }

  static inline render_test::XvfbServer* xvfb_ = nullptr;
  static inline std::string why_;
  fs::path out_;
  render::WindowSystem* window_ = nullptr;
  // Built from the base class's world, which already exists when this member is initialised.
  engine::UiDriver ui{world};
};

TEST_F(FriendScreenshot, PanelRequestAndInvitation) {
  OpenMenu();
  // The very long name tests that a row stays readable when its text hardly fits.
  Panel()->FriendListUpdate({"3_Hawk_notfb", "2_owl_notfb"},
                            {"4_crow_notfb", "5_Maximilian Alexander Wolfgang von Pferd_notfb"});
  game::RoomManager::CurrentRoom() = game::Room{.Id = 12, .Name = "1000", .Mode = 2};
  // Setting the room directly raises no event, so the buttons have to be told. Online friend 3
  // then gets an invite button and offline friend 4 does not.
  game::GameFriendInfo::UpdateInviteButtons();
  ASSERT_TRUE(ui.Click("FriendsButton"));
  world.RunFor(1);
  auto panel = Capture("friend_panel");
  EXPECT_TRUE(Shown("FriendCanvas/FriendObj/List/FriendListing 3/InviteButton"));
  EXPECT_FALSE(Shown("FriendCanvas/FriendObj/List/FriendListing 4/InviteButton"));
  EXPECT_TRUE(test_support::TextsReadable(world, panel, 10));
  Escape();
  EXPECT_FALSE(Shown("FriendCanvas/FriendObj"));

  game::FriendManager::onNewFriendRequest().Raise("9_big_wolf_notfb");
  world.RunFor(1);
  auto request = Capture("friend_request_popup");
  EXPECT_TRUE(test_support::TextsReadable(world, request, 4));
  // The request is closed by its button and the other two screens by Escape, so both ways back are
  // covered.
  ASSERT_TRUE(ui.Click("FriendCanvas/FrndReqReceiveObj/CloseButton"));
  world.RunFor(1);
  EXPECT_FALSE(Shown("FriendCanvas/FrndReqReceiveObj"));

  // The same "sender-room-stake-name" text that arrives from a friend, here for room 12 at 10000.
  game::osWalaKaam::onFbFriendReceiveOpen().Raise("Hi, Al Challenge you for game... ", "1", "100002-12-10000-Al");
  auto invitation = Capture("friend_invitation_popup");
  EXPECT_TRUE(test_support::TextsReadable(world, invitation, 5));
  Escape();
  EXPECT_FALSE(Shown("FriendCanvas/TableReqObj"));
}

}  // namespace
