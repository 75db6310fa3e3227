#include <gtest/gtest.h>

#include "engine/core/game_object.hpp"
#include "engine/platform/settings_store.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/text.hpp"
#include "engine/ui/ui_driver.hpp"
#include "game/core/game_manager.hpp"
#include "game/core/preferences.hpp"
#include "game/login/login_manager.hpp"
#include "game/menus/main_menu.hpp"
#include "game/rooms/rematch.hpp"
#include "game/rooms/room_layout_group.hpp"
#include "game/rooms/room_manager.hpp"
#include "game/rooms/select_room.hpp"
#include "game/scenes/main_menu_scene.hpp"
#include "net/login_subjects.hpp"
#include "net/message_reader.hpp"
#include "net/room_subjects.hpp"
#include "rooms_fixture.hpp"
#include "tests/support/fake_social_sdk.hpp"

namespace {

using game::GameManager;
using game::Room;
using game::RoomManager;
using roomstest::Bytes;
using roomstest::Received;
using S = net::RoomSubjects;

constexpr const char* kRoomButtonText = "MenuCanvas/Lobby/MainMenuPanel/RoomButton/Text";
constexpr const char* kLogoutButtonText = "MenuCanvas/Lobby/MainMenuPanel/LogoutButton/Text";

TEST(SelectRoomTiers, PurseToTier) {
  struct Case {
    int64_t cash;
    const char* tier;
  } cases[] = {
      {INT64_MIN, "200"},
      {-1, "200"},
      {0, "200"},
      {199, "200"},
      {499, "200"},
      {500, "500"},
      {1000, "500"},
      {1001, "1000"},
      {10000, "1000"},
      {10001, "10000"},
      {100000, "10000"},
      {100001, "100000"},
      {1000000, "100000"},
      {1000001, "1000000"},
      {10000000, "1000000"},
      {10000001, "10000000"},
      {100000000, "10000000"},
      {100000001, "100000000"},
      {INT64_MAX, "100000000"},
  };
  for (const auto& c : cases) EXPECT_EQ(game::SelectRoom::TierFor(c.cash), c.tier) << c.cash;

  // The component applies the table to the purse when it wakes.
  engine::World world(gametest::QuietOptions());
  GameManager::Instance().Mycash = 5000;
  engine::GameObject::Create("Lobby")->AddComponent<game::SelectRoom>();
  EXPECT_EQ(GameManager::Instance().RoomName, "1000");
}

class MatchmakingTest : public roomstest::RoomsTest {
 protected:
  void SetUp() override {
    Connect();
    engine::GameObject::Create("RoomList")->AddComponent<game::RoomLayoutGroup>();
    game::Preferences::Instance().SetItemSelected(4);
  }
};

// Which request one open-room answer leads to: the first room of the tier and mode, else the first
// cheaper room of the mode, else a new room of the tier.
TEST_F(MatchmakingTest, ExactPassFallbackPassAndCreate) {
  struct Case {
    const char* name;
    std::vector<Room> rooms;
    const char* tier;
    uint8_t mode;
    int64_t cash;
    int joined;  // room id joined, or -1 for a new room
  } cases[] = {
      {"no rooms: create at once", {}, "500", 0, 800, -1},
      {"exact match", {{1, "1000", 0}, {2, "500", 0}}, "500", 0, 800, 2},
      {"first exact match wins", {{5, "500", 0}, {6, "500", 0}}, "500", 0, 800, 5},
      {"name matches but mode differs; fallback takes the cheaper room",
       {{1, "1000", 2}, {2, "500", 0}},
       "1000",
       0,
       5000,
       2},
      {"exact match beats an earlier cheaper room", {{1, "200", 0}, {2, "1000", 0}}, "1000", 0, 5000, 2},
      {"fee above the purse: create", {{1, "1000", 0}}, "500", 0, 800, -1},
      {"fee equal to the purse is never joined", {{1, "800", 0}}, "500", 0, 800, -1},
      {"fallback keeps to the mode", {{1, "200", 1}}, "500", 0, 800, -1},
      {"names that are not decimal numbers do not match and do not stop the pass",
       {{1, "fast riders", 0},
        {2, "", 0},
        {3, "+100", 0},
        {4, " 100", 0},
        {5, "99999999999999999999", 0},
        {6, "300", 0}},
       "500",
       0,
       800,
       6},
      {"a negative fee is below any purse", {{1, "-5", 0}}, "500", 0, 800, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    GameManager& gm = GameManager::Instance();
    gm.RoomName = c.tier;
    gm.RoomMode = c.mode;
    gm.Mycash = c.cash;

    RoomManager::onReceivedOpenRooms().Raise(c.rooms);

    net::Message m = NextRequest();
    auto reader = m.GetReader();
    if (c.joined < 0) {
      ASSERT_EQ(m.Tag(), S::Create);
      EXPECT_EQ(reader.ReadString(), c.tier);
      EXPECT_TRUE(reader.ReadBool());
      EXPECT_EQ(reader.ReadInt32(), 4);
      EXPECT_EQ(reader.ReadByte(), c.mode);
    } else {
      ASSERT_EQ(m.Tag(), S::Join);
      EXPECT_EQ(reader.ReadUInt16(), c.joined);
      EXPECT_EQ(reader.ReadInt32(), 4);  // the stored selected horse
    }
    EXPECT_TRUE(NothingSent());  // one request per answer
  }
}

// The lobby as the player uses it, in the shipped menu scene.
class LobbyScreenTest : public roomstest::RoomsTest {
 protected:
  engine::UiDriver ui{world};

  void SetUp() override {
    menuScene = game::BuildMainMenuScene;
    Connect();
  }
  void SignIn() { game::LoginManager::OnDataHandler(Received(net::LoginSubjects::LoginSuccessAlready)); }
  engine::Text* TextOf(const char* path) {
    auto* o = engine::UiDriver::FindObject(world, path);
    return o ? o->GetComponent<engine::Text>() : nullptr;
  }
  bool Shown(const char* path) { return engine::UiDriver::FindObject(world, path) != nullptr; }
};

TEST_F(LobbyScreenTest, MainMenuButtonsFollowSignInAndRoom) {
  Load(3);
  EXPECT_EQ(TextOf(kRoomButtonText)->text, "Rooms");
  EXPECT_EQ(TextOf(kLogoutButtonText)->text, "Login");
  EXPECT_EQ(ui.ClickOutcome("RoomButton"), engine::UiDriver::Outcome::NotInteractable);

  SignIn();
  RoomManager::CurrentRoom() = Room{4, "500", 0, 5, 1};
  world.RunFrame();
  EXPECT_EQ(TextOf(kRoomButtonText)->text, "Back to Lobby");
  EXPECT_EQ(TextOf(kLogoutButtonText)->text, "Logout");
  EXPECT_TRUE(ui.Click("RoomButton"));
  EXPECT_TRUE(Shown("RoomPanel"));
  EXPECT_FALSE(Shown("MainMenuPanel"));
}

// A social player's account is named by its numeric id: the menu used to greet "100001" and showed
// no picture at all.
TEST_F(LobbyScreenTest, TheMenuShowsASocialPlayersProfileNameAndPicture) {
  auto sdk = std::make_unique<logintest::FakeSocialSdk>(world);
  logintest::FakeSocialSdk* social = sdk.get();
  auto texture = std::make_shared<engine::Texture>(128, 128);
  texture->name = "face of 100001";
  social->pictures[social->PictureUrl("100001", 128, 128)] = {{}, {}, texture};
  sdk::social::SocialSdk::Install(world, std::move(sdk));

  struct Case {
    bool social;
    const char* name;
    const char* picture;
  } cases[] = {{true, "Amira Stone", "face of 100001"}, {false, "100001", "horse_icon"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.social ? "social player" : "other player");
    GameManager& gm = GameManager::Instance();
    gm.MyPlayer = std::make_shared<game::Player>();
    gm.MyPlayer->Name = "100001";
    gm.MyFbId = "100001";
    gm.FbName = "Amira Stone";
    gm.isFbLogin = c.social;
    Load(3);
    world.RunFrames(2);
    EXPECT_EQ(TextOf("MyName")->text, c.name);
    const auto& sprite = engine::UiDriver::FindObject(world, "Picture")->GetComponent<engine::Image>()->sprite;
    EXPECT_EQ(sprite.texture ? sprite.texture->name : sprite.name, c.picture);
  }
}

TEST_F(LobbyScreenTest, RoomsWithoutSignInGoesToSignIn) {
  Load(3);
  // The button is not interactable then; the operation still guards itself.
  auto* panel = engine::UiDriver::FindObject(world, "MainMenuPanel");
  ASSERT_TRUE(panel);
  panel->GetComponent<game::MainMenu>()->Rooms();
  EXPECT_EQ(SceneAfterFrame(), "Login");
}

// Room form: the typed name is stored, shown again on the next visit, and used for the new room.
TEST_F(LobbyScreenTest, RoomFormCreatesARoomWithTheTypedName) {
  SignIn();
  GameManager::Instance().RoomMode = 1;
  Load(3);
  ASSERT_TRUE(ui.Click("RoomButton"));
  EXPECT_EQ(NextRequest().Tag(), S::GetOpenRooms);  // the list of the panel
  EXPECT_TRUE(Shown("OutOfRoom"));
  EXPECT_FALSE(Shown("CreatingRoom"));
  ASSERT_TRUE(ui.Click("CreateRoomButton"));
  ASSERT_TRUE(ui.Type("RoomNameInput", "Derby"));
  ASSERT_TRUE(ui.Click("CreateButton"));

  net::Message m = NextRequest();
  ASSERT_EQ(m.Tag(), S::Create);
  auto reader = m.GetReader();
  EXPECT_EQ(reader.ReadString(), "Derby");
  reader.ReadBool();
  reader.ReadInt32();
  EXPECT_EQ(reader.ReadByte(), 1);
  EXPECT_EQ(world.settings().GetString("RoomName"), "Derby");

  Load(3);
  ASSERT_TRUE(ui.Click("RoomButton"));
  ASSERT_TRUE(ui.Click("CreateRoomButton"));
  world.RunFrame();  // the form's field starts with its first frame
  EXPECT_EQ(TextOf("MenuCanvas/Lobby/RoomPanel/CreatingRoom/RoomNameInput/Text")->text, "Derby");
}

// The panel follows the room: in-room view after a join, list again (and a fresh search) after
// leaving; only the host may start.
TEST_F(LobbyScreenTest, RoomPanelFollowsJoinAndLeave) {
  SignIn();
  Load(3);
  ASSERT_TRUE(ui.Click("RoomButton"));
  EXPECT_EQ(NextRequest().Tag(), S::GetOpenRooms);  // the list of the panel
  RoomManager::IsHost() = false;
  RoomManager::CurrentRoom() = Room{4, "500", 0, 5, 2};
  RoomManager::onSuccessfulJoinRoom().Raise({});
  world.RunFrame();
  EXPECT_TRUE(Shown("InRoom"));
  EXPECT_FALSE(Shown("OutOfRoom"));
  EXPECT_EQ(ui.ClickOutcome("StartButton"), engine::UiDriver::Outcome::NotInteractable);

  RoomManager::IsHost() = true;
  world.RunFrame();
  ASSERT_TRUE(ui.Click("StartButton"));
  EXPECT_EQ(NextRequest().Tag(), S::StartGame);

  RoomManager::CurrentRoom().reset();
  RoomManager::onSuccessfulLeaveRoom().Raise();
  EXPECT_EQ(NextRequest().Tag(), S::GetOpenRooms);
  world.RunFrame();
  EXPECT_TRUE(Shown("OutOfRoom"));
  EXPECT_FALSE(Shown("InRoom"));

  ASSERT_TRUE(ui.Click("BackButton"));
  EXPECT_TRUE(Shown("MainMenuPanel"));
  EXPECT_FALSE(Shown("RoomPanel"));
}

// A mode button starts matchmaking behind the loading overlay; a refusal drops the overlay and a
// purse below one entry shows the notice instead.
TEST_F(LobbyScreenTest, ModeButtonsStartMatchmaking) {
  SignIn();
  GameManager::Instance().Mycash = 199;
  GameManager::Instance().isFirstAd = true;  // not the run's first Play, which waits for its advert
  Load(3);
  ASSERT_TRUE(ui.Click("FlatRaceButton"));
  EXPECT_TRUE(Shown("CashErr"));
  EXPECT_TRUE(NothingSent());
  ASSERT_TRUE(ui.Click("CashErrOk"));

  GameManager::Instance().Mycash = 200;
  ASSERT_TRUE(ui.Click("FlatRaceButton"));
  EXPECT_EQ(GameManager::Instance().RoomMode, 2);
  EXPECT_TRUE(Shown("Loading"));
  EXPECT_EQ(NextRequest().Tag(), S::GetOpenRooms);

  RoomManager::OnDataHandler(Received(S::JoinFailed, {3}));
  EXPECT_FALSE(Shown("Loading"));
}

// "Race again" on a result board: the menu it returns to matches the player again at once, in
// the race's mode and tier.
TEST_F(LobbyScreenTest, ARematchStartsMatchmakingAsTheMenuComesUp) {
  SignIn();
  GameManager::Instance().Mycash = 50000;  // its own tier would be 10000
  GameManager::Instance().isFirstAd = true;
  game::Rematch::Pending() = game::Rematch::Request{1, "1000"};
  Load(3);
  EXPECT_EQ(GameManager::Instance().RoomMode, 1);
  EXPECT_EQ(GameManager::Instance().RoomName, "1000");
  EXPECT_TRUE(Shown("Loading"));
  EXPECT_EQ(NextRequest().Tag(), S::GetOpenRooms);
  EXPECT_FALSE(game::Rematch::Pending());
}

// The server's sign-out reply ends any room visit and returns to sign-in.
TEST_F(LobbyScreenTest, SignOutReplyLeavesTheRoomAndGoesToSignIn) {
  RoomManager::CurrentRoom() = Room{4, "500", 0, 5, 2};
  Load(3);
  EXPECT_FALSE(RoomManager::CurrentRoom());  // the menu scene starts outside any room

  RoomManager::CurrentRoom() = Room{4, "500", 0, 5, 2};
  server.Send(net::LoginSubjects::LogoutSuccess);
  ASSERT_TRUE(gametest::PumpUntil(world, [&] { return world.scenes().activeName() == "Login"; }));
  EXPECT_FALSE(RoomManager::CurrentRoom());
  EXPECT_EQ(NextRequest().Tag(), S::Leave);
}

}  // namespace
