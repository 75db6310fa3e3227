// The lobby drawn by the real renderer in a window under our own Xvfb: the main menu with a roster
// row whose name is too long for it, the room panel listing two open rooms (and explaining a
// refused join), and the "Finding a race..." overlay after its time-out; every text on them readable (4.5:1 at least).
// The pictures stay in the build folder (screenshots/).
#include <gtest/gtest.h>

#include "engine/core/object_api.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/graphic.hpp"
#include "engine/ui/text.hpp"
#include "engine/ui/ui_driver.hpp"
#include "engine/ui/ui_system.hpp"
#include "game/core/game_manager.hpp"
#include "game/login/login_manager.hpp"
#include "game/rooms/player_info.hpp"
#include "game/rooms/room_manager.hpp"
#include "game/scenes/main_menu_scene.hpp"
#include "game/screens/waiting_overlay.hpp"
#include "net/login_subjects.hpp"
#include "net/room_subjects.hpp"
#include "rooms_fixture.hpp"
#include "tests/support/screenshot_test.hpp"
#include "tests/support/text_contrast.hpp"

namespace {

std::shared_ptr<game::Player> Member(uint32_t id, const std::string& name, bool host = false) {
  auto player = std::make_shared<game::Player>();
  player->Id = id;
  player->Name = name;
  player->IsHost = host;
  return player;
}

using game::GameManager;
using S = net::RoomSubjects;

class LobbyScreenshot : public test_support::ScreenshotTest<roomstest::RoomsTest> {
 protected:
  void SetUp() override {
    ScreenshotTest::SetUp();
    if (IsSkipped()) return;
    OpenWindow(world);
    if (HasFatalFailure()) return;
    menuScene = game::BuildMainMenuScene;
    Connect();
    game::LoginManager::OnDataHandler(roomstest::Received(net::LoginSubjects::LoginSuccessAlready));
  }

  render::Picture Capture(const std::string& name) { return ScreenshotTest::Capture(world, name, 5); }
  bool Shown(const char* path) { return engine::UiDriver::FindObject(world, path) != nullptr; }

  engine::UiDriver ui{world};
};

TEST_F(LobbyScreenshot, MainMenuRoomPanelWithTwoRoomsAndTheSearchTimeOut) {
  GameManager& gm = GameManager::Instance();
  gm.Mycash = 50000;
  gm.MyPlayer = Member(7, "rider", true);
  Load(3);
  {
    engine::World::Scope scope(world);
    auto* roster = engine::FindObjectOfType<game::PlayerInfo>();
    ASSERT_NE(roster, nullptr);
    roster->PlayerJoinedRoom(Member(8, "Maximilian Alexander Wolfgang von Pferd", true));
    roster->PlayerJoinedRoom(Member(9, "Ann"));
  }
  auto menu = Capture("lobby_main_menu");
  EXPECT_TRUE(test_support::TextsReadable(world, menu, 9));
  {
    // The long name ends in an ellipsis on one line inside its row: nothing of it shows above the
    // row or in the gap to the next one.
    engine::World::Scope scope(world);
    auto* row = engine::UiDriver::FindObject(world, "PlayerListing 8");
    ASSERT_NE(row, nullptr);
    auto& ui = world.GetSystem<engine::UiSystem>();
    engine::Rect r = row->GetComponent<engine::Graphic>()->rect();
    auto* canvas = engine::FindObjectOfType<game::PlayerInfo>()->GetComponent<engine::Canvas>();
    auto brightIn = [&](float y0, float y1) {
      engine::Vector2 a = ui.CanvasToScreen(*canvas, {r.xMin(), y0});
      engine::Vector2 b = ui.CanvasToScreen(*canvas, {r.xMax(), y1});
      int bright = 0;
      for (int y = std::max(0, static_cast<int>(a.y)); y < static_cast<int>(b.y); ++y)
        for (int x = static_cast<int>(a.x); x < static_cast<int>(b.x); ++x) bright += menu.at(x, y)[0] > 200;
      return bright;
    };
    EXPECT_EQ(brightIn(r.yMin() - 12, r.yMin()), 0) << "the long name spills above its row";
    EXPECT_EQ(brightIn(r.yMax(), r.yMax() + game::PlayerInfo::kRowHeight - r.height), 0)
        << "the long name spills below its row";
  }

  ASSERT_TRUE(ui.Click("RoomButton"));
  auto payload = roomstest::Payload([](net::MessageWriter& w) {
    roomstest::WriteRoom(w, 3, "10000", 0, 5, 2);
    roomstest::WriteRoom(w, 9, "Sunday Derby", 2, 5, 1);
  });
  game::RoomManager::OnDataHandler(roomstest::Received(S::GetOpenRooms, payload));
  auto panel = Capture("lobby_room_panel_two_rooms");
  EXPECT_TRUE(Shown("RoomListing 3"));
  EXPECT_TRUE(Shown("RoomListing 9"));
  EXPECT_TRUE(test_support::TextsReadable(world, panel, 10));

  // A click on a room that filled up meanwhile: the reason under the list, the list anew.
  ASSERT_TRUE(ui.Click("RoomListing 9"));
  game::RoomManager::OnDataHandler(roomstest::Received(S::JoinFailed, {3}));
  game::RoomManager::OnDataHandler(roomstest::Received(S::GetOpenRooms, payload));
  auto refused = Capture("lobby_room_panel_join_refused");
  EXPECT_TRUE(Shown("ListMessage"));
  EXPECT_TRUE(test_support::TextsReadable(world, refused, 11));

  ASSERT_TRUE(ui.Click("BackButton"));
  ASSERT_TRUE(ui.Click("HurdleButton"));
  {
    engine::World::Scope scope(world);
    engine::FindObjectOfType<game::WaitingOverlay>()->timeout = 0.5f;
  }
  world.RunFor(1);
  auto timedOut = Capture("lobby_search_timed_out");
  EXPECT_TRUE(Shown("TimedOutBox"));
  EXPECT_TRUE(test_support::TextsReadable(world, timedOut, 4));
}

}  // namespace
