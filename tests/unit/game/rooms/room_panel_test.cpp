// The room panel and the lobby's ways back, in the shipped menu and race scenes: the list of open
// rooms, the room form's checks, Escape, the waiting overlay's time-out and the dropped-connection
// notice.
#include <gtest/gtest.h>

#include "engine/core/game_object.hpp"
#include "engine/input/input_system.hpp"
#include "engine/ui/text.hpp"
#include "engine/ui/ui_driver.hpp"
#include "game/core/game_manager.hpp"
#include "game/core/network_conn_msg.hpp"
#include "game/login/login_manager.hpp"
#include "game/rooms/room_layout_group.hpp"
#include "game/rooms/room_listing.hpp"
#include "game/rooms/room_manager.hpp"
#include "game/rooms/room_menu.hpp"
#include "game/scenes/main_menu_scene.hpp"
#include "game/scenes/race_scene.hpp"
#include "game/screens/race_leave.hpp"
#include "game/screens/waiting_overlay.hpp"
#include "net/login_subjects.hpp"
#include "net/room_subjects.hpp"
#include "rooms_fixture.hpp"

namespace {

using game::GameManager;
using game::Room;
using game::RoomManager;
using roomstest::Payload;
using roomstest::Received;
using S = net::RoomSubjects;

TEST(RoomFee, ANameThatIsNotAFeeShowsTheLowestTier) {
  struct Case {
    const char* name;
    const char* fee;
  } cases[] = {
      {"500", "500"},
      {"100000000", "100000000"},
      {"Derby", "200"},
      {"", "200"},
      {"0", "200"},
      {"-500", "200"},
      {"500 ", "200"},
      {"+500", "200"},
      {"99999999999999999999", "200"},
  };
  for (const auto& c : cases) EXPECT_EQ(game::RoomListing::Fee(Room{1, c.name, 0}), c.fee) << '"' << c.name << '"';
}

class RoomPanelTest : public roomstest::RoomsTest {
 protected:
  engine::UiDriver ui{world};

  void SetUp() override {
    menuScene = game::BuildMainMenuScene;
    raceScene = game::BuildRaceScene;
    Connect();
    game::LoginManager::OnDataHandler(Received(net::LoginSubjects::LoginSuccessAlready));
  }
  void OpenRooms(const std::vector<Room>& rooms) {
    auto payload = Payload([&](net::MessageWriter& w) {
      for (const Room& r : rooms) roomstest::WriteRoom(w, r.Id, r.Name, r.Mode, r.MaxPlayers, r.CurrentPlayers);
    });
    RoomManager::OnDataHandler(Received(S::GetOpenRooms, payload));
    world.RunFrame();
  }
  std::string TextAt(const std::string& path) {
    auto* o = engine::UiDriver::FindObject(world, path);
    auto* t = o ? o->GetComponent<engine::Text>() : nullptr;
    return t ? t->text : "<none>";
  }
  bool Shown(const char* path) { return engine::UiDriver::FindObject(world, path) != nullptr; }
  void Escape() {
    world.GetSystem<engine::InputSystem>().PressKey(engine::KeyCode::Escape);
    world.RunFrame();
  }
};

constexpr const char* kList = "MenuCanvas/Lobby/RoomPanel/OutOfRoom/RoomList/";

// Opening the panel lists the rooms (a custom-named one too) and joins nothing by itself; a click
// on a row joins that room.
TEST_F(RoomPanelTest, OpeningThePanelListsTheOpenRoomsAndAClickJoinsOne) {
  Load(3);
  ASSERT_TRUE(ui.Click("RoomButton"));
  EXPECT_EQ(NextRequest().Tag(), S::GetOpenRooms);
  OpenRooms({{3, "500", 0, 5, 2}, {9, "Derby", 2, 5, 1}});
  EXPECT_TRUE(NothingSent()) << "the list must not start matchmaking";

  EXPECT_EQ(TextAt(std::string(kList) + "RoomListing 3/RoomNameText"), "500");
  EXPECT_EQ(TextAt(std::string(kList) + "RoomListing 3/FeeText"), "Fee 500");
  EXPECT_EQ(TextAt(std::string(kList) + "RoomListing 3/PlayerCountText"), "2/5");
  EXPECT_EQ(TextAt(std::string(kList) + "RoomListing 9/RoomNameText"), "Derby");
  EXPECT_EQ(TextAt(std::string(kList) + "RoomListing 9/FeeText"), "Fee 200");
  EXPECT_FALSE(Shown((std::string(kList) + "Hint").c_str()));

  ASSERT_TRUE(ui.Click("RoomListing 9"));
  net::Message join = NextRequest();
  ASSERT_EQ(join.Tag(), S::Join);
  EXPECT_EQ(join.GetReader().ReadUInt16(), 9);

  // The room filled up meanwhile: the refusal is explained and the list asked for anew.
  RoomManager::OnDataHandler(Received(S::JoinFailed, {3}));
  EXPECT_EQ(TextAt("ListMessage"), game::RoomLayoutGroup::kJoinRefused);
  EXPECT_EQ(NextRequest().Tag(), S::GetOpenRooms);
  OpenRooms({{3, "500", 0, 5, 2}});
  EXPECT_TRUE(NothingSent());
  EXPECT_FALSE(Shown((std::string(kList) + "RoomListing 9").c_str()));

  // Opened again with nothing open: the old rows go and the hint says so.
  ASSERT_TRUE(ui.Click("BackButton"));
  ASSERT_TRUE(ui.Click("RoomButton"));
  EXPECT_EQ(NextRequest().Tag(), S::GetOpenRooms);
  OpenRooms({});
  EXPECT_FALSE(Shown((std::string(kList) + "RoomListing 3").c_str()));
  EXPECT_EQ(TextAt(std::string(kList) + "Hint"), game::RoomLayoutGroup::kNoRooms);
  EXPECT_TRUE(NothingSent());
}

// A list request and a search in flight together: each answer goes to the request that asked.
TEST_F(RoomPanelTest, EachOpenRoomAnswerGoesToTheRequestThatAskedForIt) {
  GameManager::Instance().Mycash = 800;  // tier "500"
  GameManager::Instance().RoomMode = 0;
  Load(3);
  ASSERT_TRUE(ui.Click("RoomButton"));
  ASSERT_TRUE(ui.Click("RefreshButton"));  // "Find a race"
  EXPECT_EQ(NextRequest().Tag(), S::GetOpenRooms);
  EXPECT_EQ(NextRequest().Tag(), S::GetOpenRooms);

  OpenRooms({{3, "500", 0}});
  EXPECT_TRUE(NothingSent());
  EXPECT_TRUE(Shown((std::string(kList) + "RoomListing 3").c_str()));
  OpenRooms({{3, "500", 0}});
  net::Message join = NextRequest();
  ASSERT_EQ(join.Tag(), S::Join);
  EXPECT_EQ(join.GetReader().ReadUInt16(), 3);
}

TEST_F(RoomPanelTest, CreateWithoutANameSaysWhyAndTypingClearsTheMessage) {
  Load(3);
  ASSERT_TRUE(ui.Click("RoomButton"));
  ASSERT_TRUE(ui.Click("CreateRoomButton"));
  for (const char* typed : {"", "   "}) {
    ASSERT_TRUE(ui.Type("RoomNameInput", typed));
    ASSERT_TRUE(ui.Click("CreateButton"));
    EXPECT_EQ(TextAt("CreateMessage"), game::RoomMenu::kNameNeeded) << '"' << typed << '"';
  }
  EXPECT_EQ(NextRequest().Tag(), S::GetOpenRooms);  // the panel's list, and nothing after it
  EXPECT_TRUE(NothingSent());
  ASSERT_TRUE(ui.Type("RoomNameInput", "Derby"));
  EXPECT_EQ(TextAt("CreateMessage"), "");
  // Return submits the form.
  world.GetSystem<engine::InputSystem>().PressKey(engine::KeyCode::Return);
  world.RunFrame();
  EXPECT_EQ(NextRequest().Tag(), S::Create);
}

// Escape goes back one screen per press, from the top one.
TEST_F(RoomPanelTest, EscapeGoesBackOneScreenAtATime) {
  Load(3);
  ASSERT_TRUE(ui.Click("RoomButton"));
  ASSERT_TRUE(ui.Click("CreateRoomButton"));
  Escape();
  EXPECT_TRUE(Shown("OutOfRoom"));
  EXPECT_FALSE(Shown("CreatingRoom"));
  Escape();
  EXPECT_TRUE(Shown("MainMenuPanel"));
  EXPECT_FALSE(Shown("RoomPanel"));
  Escape();  // the main menu has no back action
  EXPECT_TRUE(Shown("MainMenuPanel"));
}

// "Finding a race..." ends: a server that never answers gets a message and a way back.
TEST_F(RoomPanelTest, FindingARaceGivesUpWithAMessageAndAWayBack) {
  GameManager::Instance().Mycash = 5000;
  GameManager::Instance().isFirstAd = true;  // not the run's first Play, which waits for its advert
  Load(3);
  ASSERT_TRUE(ui.Click("FlatRaceButton"));
  EXPECT_EQ(NextRequest().Tag(), S::GetOpenRooms);
  world.RunFor(game::WaitingOverlay::kDefaultTimeout - 1);
  EXPECT_FALSE(Shown("TimedOutBox"));
  world.RunFor(2);
  ASSERT_TRUE(Shown("TimedOutBox"));
  EXPECT_EQ(TextAt("MenuCanvas/Lobby/Loading/TimedOutBox/Message"), game::WaitingOverlay::kNoAnswer);
  ASSERT_TRUE(ui.Click("TimedOutBackButton"));
  EXPECT_FALSE(Shown("Loading"));
  EXPECT_EQ(ui.ClickOutcome("HurdleButton"), engine::UiDriver::Outcome::Clicked);  // the menu works again
  EXPECT_TRUE(Shown("LoadingText")) << "a new search waits anew";
  EXPECT_FALSE(Shown("TimedOutBox"));
}

TEST_F(RoomPanelTest, ADroppedConnectionShowsTheWatchdogsAlertAndLeavesTheRoom) {
  Load(3);
  EXPECT_FALSE(Shown("NetworkAlert"));
  game::GameManager::Instance().InRoom = true;
  server.DropClient();
  ASSERT_TRUE(gametest::PumpUntil(world, [&] { return Shown("NetworkAlert"); }));
  EXPECT_EQ(TextAt("GameControl/NetworkCanvas/NetworkAlert/AlertText"), game::NetworkConnMsg::kNotConnected);
  EXPECT_FALSE(game::GameManager::Instance().InRoom);
}

// The race scene's Leave: through the server when in a room, straight back otherwise.
TEST_F(RoomPanelTest, LeavingTheRaceSceneReturnsToTheMenu) {
  RoomManager::CurrentRoom() = Room{4, "500", 0, 5, 2};
  Load(4);
  ASSERT_TRUE(ui.Click("LeaveButton"));
  EXPECT_EQ(NextRequest().Tag(), S::Leave);
  RoomManager::OnDataHandler(Received(S::LeaveSuccess));
  EXPECT_EQ(SceneAfterFrame(), "MainMenu_horse");

  // No answer: back to the menu after a while anyway.
  RoomManager::CurrentRoom() = Room{4, "500", 0, 5, 2};
  Load(4);
  Escape();
  EXPECT_EQ(NextRequest().Tag(), S::Leave);
  world.RunFor(game::RaceLeave::kAnswerTimeout - 1);
  EXPECT_EQ(world.scenes().activeName(), "Race");
  world.RunFor(2);
  EXPECT_EQ(world.scenes().activeName(), "MainMenu_horse");

  // Outside any room, and after an offline ride (through the splash, which connects anew).
  RoomManager::CurrentRoom().reset();
  Load(4);
  ASSERT_TRUE(ui.Click("LeaveButton"));
  EXPECT_EQ(SceneAfterFrame(), "MainMenu_horse");
  GameManager::Instance().isTrainingMode = true;
  Load(4);
  ASSERT_TRUE(ui.Click("LeaveButton"));
  EXPECT_EQ(SceneAfterFrame(), "Splash");
  EXPECT_FALSE(GameManager::Instance().isTrainingMode);
  // No leave request went out (the menu's friend panel asks for the friend list meanwhile).
  while (auto m = server.WaitForMessage(std::chrono::milliseconds(100))) EXPECT_NE(m->Tag(), S::Leave);
}

}  // namespace
