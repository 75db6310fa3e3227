// The sign-in screens drawn by the real renderer in a window under our own Xvfb: the choice
// panel, the form with a message, the connecting overlay and its time-out, every text on them
// readable (4.5:1 at least). The pictures stay in the build folder (screenshots/) for a person to
// look at.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "engine/core/object_api.hpp"
#include "engine/platform/resources.hpp"
#include "engine/platform/settings_store.hpp"
#include "engine/ui/input_field.hpp"
#include "engine/ui/ui_driver.hpp"
#include "game/core/pref_keys.hpp"
#include "game/login/login.hpp"
#include "game/scenes/scene_list.hpp"
#include "game/screens/waiting_overlay.hpp"
#include "net/login_subjects.hpp"
#include "render/png_file.hpp"
#include "render/window_system.hpp"
#include "tests/support/fake_social_sdk.hpp"
#include "tests/support/loopback_server.hpp"
#include "tests/support/test_world.hpp"
#include "tests/support/text_contrast.hpp"
#include "tests/support/xvfb_server.hpp"

namespace {

namespace fs = std::filesystem;
using game::PrefKeys;

class LoginScreenshot : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string why;
    if (!xvfb_.Start(&why)) GTEST_SKIP() << why;
    setenv("DISPLAY", xvfb_.display().c_str(), 1);
    out_ = fs::path(GALLOPRA_TEST_BINARY_DIR) / "screenshots";
    fs::create_directories(out_);
  }
  void TearDown() override {
    world_.reset();
    server_.reset();
  }

  void Start(const std::function<void(engine::SettingsStore&)>& prepare) {
    world_.reset();
    server_ = std::make_unique<gametest::LoopbackServer>();
    auto options = gametest::QuietOptions();
    options.logToStderr = std::getenv("GALLOPRA_TEST_CLIENT_LOG") != nullptr;
    world_ = std::make_unique<engine::World>(options);
    std::string why;
    window_ = render::WindowSystem::Attach(*world_, {}, &why);
    ASSERT_NE(window_, nullptr) << why;
    gametest::UseTestBuildSettings(*world_, server_->port());
    world_->resources().SetText("PublicKey", gametest::TestKey().PublicKeyXml());
    game::RegisterScenes(*world_);
    sdk::social::SocialSdk::Install(*world_, std::make_unique<logintest::FakeSocialSdk>(*world_));
    if (prepare) prepare(world_->settings());
    world_->scenes().LoadNow(game::SceneIndex::Splash);
    ASSERT_TRUE(gametest::PumpUntil(*world_, [&] { return world_->scenes().activeName() == "Login"; }));
  }

  // Draws a few frames, keeps the last as NAME.png and returns it.
  render::Picture Capture(const std::string& name) {
    world_->RunFrames(5);
    const std::string path = (out_ / (name + ".png")).string();
    window_->CaptureNextFrame(path);
    world_->RunFrame();
    EXPECT_TRUE(window_->captured()) << window_->captureError();
    render::Picture picture;
    std::string why;
    EXPECT_TRUE(render::ReadPicture(path, picture, &why)) << why;
    return picture;
  }
  // Share of the picture's pixels close to a colour.
  static double Share(const render::Picture& p, engine::Color c) {
    if (p.width == 0) return 0;
    long hits = 0;
    for (int y = 0; y < p.height; ++y)
      for (int x = 0; x < p.width; ++x) {
        const uint8_t* px = p.at(x, y);
        hits +=
            std::abs(px[0] - c.r * 255) < 14 && std::abs(px[1] - c.g * 255) < 14 && std::abs(px[2] - c.b * 255) < 14;
      }
    return static_cast<double>(hits) / (static_cast<double>(p.width) * p.height);
  }

  render_test::XvfbServer xvfb_;
  std::unique_ptr<gametest::LoopbackServer> server_;
  fs::path out_;
  std::unique_ptr<engine::World> world_;
  render::WindowSystem* window_ = nullptr;
};

const engine::Color kPanel = engine::Color::FromBytes(28, 52, 38);

TEST_F(LoginScreenshot, ChoicePanelFormWithMessageAndConnectingOverlay) {
  Start({});
  auto choice = Capture("login_choice_panel");
  EXPECT_GT(Share(choice, kPanel), 0.15) << "the choice panel covers the middle of the screen";
  EXPECT_TRUE(test_support::TextsReadable(*world_, choice, 6));

  // The form with its yellow message (a name that may not be used).
  engine::UiDriver ui(*world_);
  ASSERT_TRUE(ui.Click("PersonalButton"));
  {
    engine::World::Scope scope(*world_);
    auto* login = engine::FindObjectOfType<game::Login>();
    login->UsernameInput->SetText("7rider");
    login->PasswordInput->SetText("hunter22");
  }
  world_->RunFrames(2);
  ASSERT_TRUE(ui.Click("AddUserButton"));
  auto form = Capture("login_form_message");
  EXPECT_GT(Share(form, game::Login::kYellow), 0.0005) << "the message shows in yellow";
  EXPECT_TRUE(test_support::TextsReadable(*world_, form, 8));
  {
    // Disabled buttons (a password too short) keep their labels readable; the message stays.
    engine::World::Scope scope(*world_);
    engine::FindObjectOfType<game::Login>()->PasswordInput->SetTextWithoutNotify("");
  }
  auto disabled = Capture("login_form_disabled_buttons");
  EXPECT_TRUE(test_support::TextsReadable(*world_, disabled, 8));

  // Waiting for the server: the overlay with its status.
  ASSERT_TRUE(ui.Click("BackButton"));
  world_->RunFrames(2);
  ASSERT_TRUE(ui.Click("GuestButton"));
  auto overlay = Capture("login_connecting_overlay");
  EXPECT_LT(Share(overlay, kPanel), Share(choice, kPanel)) << "the overlay box is smaller than the panel";
  EXPECT_GT(Share(overlay, kPanel), 0.05);
  EXPECT_TRUE(test_support::TextsReadable(*world_, overlay, 2));

  // The loopback server never answers: the overlay gives up (after a shortened wait here).
  {
    engine::World::Scope scope(*world_);
    engine::FindObjectOfType<game::WaitingOverlay>()->timeout = 0.5f;
  }
  world_->RunFor(1);
  auto timedOut = Capture("login_overlay_timed_out");
  EXPECT_TRUE(engine::UiDriver::FindObject(*world_, "TimedOutBox")) << "no time-out box";
  EXPECT_TRUE(test_support::TextsReadable(*world_, timedOut, 4));
}

}  // namespace
