// The horse shop and the daily-reward popup drawn by the real renderer in a window under our own
// Xvfb: the horse stands large and lit left of the information panel, every text is readable
// (4.5:1 at least). The pictures stay in the build folder (screenshots/).
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "engine/core/game_object.hpp"
#include "engine/core/transform.hpp"
#include "engine/graphics/camera.hpp"
#include "engine/input/input_system.hpp"
#include "engine/ui/ui_driver.hpp"
#include "game/core/game_manager.hpp"
#include "game/login/login_manager.hpp"
#include "game/menus/shop_horse_selection.hpp"
#include "game/scenes/main_menu_scene.hpp"
#include "game/scenes/shop_panel.hpp"
#include "net/login_subjects.hpp"
#include "render/png_file.hpp"
#include "render/window_system.hpp"
#include "tests/support/screenshot_test.hpp"
#include "tests/support/text_contrast.hpp"
#include "tests/unit/game/rooms/rooms_fixture.hpp"

namespace {

class ShopScreenshot : public test_support::ScreenshotTest<roomstest::RoomsTest> {
 protected:
  void SetUp() override {
    ScreenshotTest::SetUp();
    if (IsSkipped()) return;
    OpenWindow(world);
    menuScene = game::BuildMainMenuScene;
    Connect();
    game::LoginManager::OnDataHandler(roomstest::Received(net::LoginSubjects::LoginSuccessAlready));
    game::GameManager::Instance().Mycash = 50000;
    Load(3);
  }

  render::Picture Capture(const std::string& name) { return ScreenshotTest::Capture(world, name, 5); }

  engine::UiDriver ui{world};
};

TEST_F(ShopScreenshot, TheShopShowsTheHorseLargeBesideItsInformation) {
  game::ShowShop();
  world.RunFrames(2);
  ASSERT_TRUE(ui.Click("NextButton"));  // horse 1, for sale: name, red price, BUY
  auto picture = Capture("shop_for_sale");
  EXPECT_TRUE(test_support::TextsReadable(world, picture, 8));

  // The horse, hooves to ears, fills half the screen's height and stands left of the panel, where
  // the drag area is; its body is lit, not the dark of the backdrop.
  engine::Camera* camera = engine::GameObject::Find("ShopCamera")->GetComponent<engine::Camera>();
  ASSERT_EQ(engine::Camera::current(), camera);
  const float w = static_cast<float>(picture.width), h = static_cast<float>(picture.height);
  const engine::Vector3 hooves = camera->WorldToScreenPoint({0, 0, 0}, w, h);
  const engine::Vector3 ears = camera->WorldToScreenPoint({0, 2.6f, 0}, w, h);
  EXPECT_GT(hooves.y - ears.y, 0.45f * h);
  EXPECT_GT(ears.y, 0.05f * h);
  EXPECT_LT(hooves.y, 0.95f * h);
  EXPECT_GT(hooves.x, 0.15f * w);
  EXPECT_LT(hooves.x, 0.55f * w);
  const engine::Vector3 body = camera->WorldToScreenPoint({0, 1.25f, 0}, w, h);
  const auto* px = picture.at(static_cast<int>(body.x), static_cast<int>(body.y));
  EXPECT_GT(px[0] + px[1] + px[2], 150) << "the horse's body is dark";

  game::HideShop();
  world.RunFrame();
  EXPECT_NE(engine::UiDriver::FindObject(world, "MainMenuPanel"), nullptr);
}

TEST_F(ShopScreenshot, TheDailyRewardPopupIsReadable) {
  engine::GameObject* popup = nullptr;
  engine::Transform& canvas = engine::GameObject::Find("MenuCanvas")->transform();
  for (int i = 0; i < canvas.childCount(); ++i)
    if (canvas.GetChild(i)->gameObject().name() == "dcoins") popup = &canvas.GetChild(i)->gameObject();
  ASSERT_NE(popup, nullptr);
  popup->SetActive(true);
  auto picture = Capture("daily_reward_popup");
  EXPECT_TRUE(test_support::TextsReadable(world, picture, 3));
}

}  // namespace

namespace {

// Dragging over the horse turns the stand by rotSpeed degrees per unit of "Mouse X"; a drag that
// starts on a button does not; Escape leaves the shop for the menu.
TEST_F(ShopScreenshot, DraggingOverTheHorseTurnsTheStandAndEscapeGoesBack) {
  game::ShowShop();
  world.RunFrames(2);
  auto& input = world.GetSystem<engine::InputSystem>();
  engine::GameObject* stand = engine::GameObject::Find("Stand");
  ASSERT_NE(stand, nullptr);
  auto yaw = [&] { return stand->transform().eulerAngles().y; };
  auto drag = [&](engine::Vector2 from, float dx) {
    input.FeedPointerMove(from);
    world.RunFrame();
    input.FeedPointerButton(0, true);
    world.RunFrame();
    input.FeedPointerMove({from.x + dx, from.y});
    world.RunFrame();
    input.FeedPointerButton(0, false);
    world.RunFrame();
  };
  const float before = yaw();
  const auto horse = ui.ScreenCenterOf("DragArea");
  ASSERT_TRUE(horse);
  drag(*horse, 20);  // 20 pixels: 2 units of "Mouse X", 40 degrees the other way
  const float turned = std::fmod(before - yaw() + 360.0f, 360.0f);
  EXPECT_NEAR(turned, 40.0f, 0.5f);

  const float now = yaw();
  drag(*ui.ScreenCenterOf("NextButton"), 20);
  EXPECT_NEAR(yaw(), now, 0.01f);

  input.FeedKey(engine::KeyCode::Escape, true);
  world.RunFrame();
  input.FeedKey(engine::KeyCode::Escape, false);
  world.RunFrame();
  EXPECT_EQ(engine::UiDriver::FindObject(world, "ShopPanel"), nullptr);
  EXPECT_NE(engine::UiDriver::FindObject(world, "MainMenuPanel"), nullptr);
}

}  // namespace
