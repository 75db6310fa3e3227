// The main menu as the player uses it, in the shipped menu scene over a loopback server: the purse
// check of the race modes, the first Play's wait for its advert, the money texts, the rank stars,
// the back key, the exit prompt, rewards added to the purse and training.
#include <gtest/gtest.h>

#include <vector>

#include "engine/audio/audio_system.hpp"
#include "engine/audio/null_audio_output.hpp"
#include "engine/core/application.hpp"
#include "engine/input/input_system.hpp"
#include "engine/platform/settings_store.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/slider.hpp"
#include "engine/ui/text.hpp"
#include "engine/ui/ui_driver.hpp"
#include "game/core/game_manager.hpp"
#include "game/core/preferences.hpp"
#include "game/login/login_manager.hpp"
#include "game/menus/menu_ui_controller.hpp"
#include "game/rooms/room_manager.hpp"
#include "game/scenes/main_menu_scene.hpp"
#include "net/login_subjects.hpp"
#include "net/message_reader.hpp"
#include "net/room_subjects.hpp"
#include "tests/unit/game/rooms/rooms_fixture.hpp"

namespace {

using game::GameManager;
using game::MenuUiController;
using game::Preferences;
using S = net::RoomSubjects;

TEST(MenuMoney, ConDecimal) {
  struct Case {
    int64_t value;
    const char* text;
  } cases[] = {
      {99999, "99999"},        {100000, "1.00 Lac"}, {12345678, "1.23 Cr"},           {1000000000, "1.00 Bn"},
      {9999999, "100.00 Lac"}, {-250000, "-250000"}, {INT64_MAX, "9223372036.85 Bn"},
  };
  for (const auto& c : cases) EXPECT_EQ(MenuUiController::ConDecimal(c.value), c.text) << c.value;
}

// Ten wins make a star (and the count starts again at one); five stars make a level.
TEST(MenuRankStars, OneStepOfTheLadder) {
  struct Case {
    float winAvg;
    int32_t stars, level;
    float winAvgAfter;
    int32_t starsAfter, levelAfter;
  } cases[] = {
      {9, 0, 1, 9, 0, 1},  {10, 0, 1, 1, 1, 1}, {12, 3, 2, 1, 4, 2},
      {10, 4, 1, 0, 0, 2}, {3, 5, 1, 0, 0, 2},  {1, 4, 7, 1, 4, 7},
  };
  for (const auto& c : cases) {
    engine::World world(gametest::QuietOptions());
    Preferences& p = Preferences::Instance();
    p.SetWinAvg(c.winAvg);
    p.SetRankStarts(c.stars);
    p.SetLevel(c.level);
    MenuUiController::UpdateRankStars(p);
    EXPECT_EQ(p.WinAvg(), c.winAvgAfter) << c.winAvg << " " << c.stars;
    EXPECT_EQ(p.RankStarts(), c.starsAfter) << c.winAvg << " " << c.stars;
    EXPECT_EQ(p.Level(), c.levelAfter) << c.winAvg << " " << c.stars;
    // Kept at once.
    EXPECT_EQ(world.settings().GetInt("rankstars", -1), c.starsAfter);
  }
}

class MainMenuTest : public roomstest::RoomsTest {
 protected:
  engine::UiDriver ui{world};
  std::vector<int32_t> adCodes;
  engine::Subscription adSub;

  void SetUp() override {
    menuScene = game::BuildMainMenuScene;
    raceScene = [] {};
    Connect();
    engine::World::Scope scope(world);
    adSub = MenuUiController::OnSendAdsCall().Subscribe([this](int32_t code) { adCodes.push_back(code); });
  }
  void SignIn() { game::LoginManager::OnDataHandler(roomstest::Received(net::LoginSubjects::LoginSuccessAlready)); }
  bool Shown(const char* path) { return engine::UiDriver::FindObject(world, path) != nullptr; }
  std::string TextAt(const char* path) {
    auto* o = engine::UiDriver::FindObject(world, path);
    auto* t = o ? o->GetComponent<engine::Text>() : nullptr;
    return t ? t->text : "<none>";
  }
  MenuUiController* Menu() {
    auto* o = engine::UiDriver::FindObject(world, "Lobby");
    return o ? o->GetComponent<MenuUiController>() : nullptr;
  }
  // The back key held down for a few frames: one press.
  void HoldEscape() {
    auto& input = world.GetSystem<engine::InputSystem>();
    input.FeedKey(engine::KeyCode::Escape, true);
    world.RunFrames(4);
    input.FeedKey(engine::KeyCode::Escape, false);
    world.RunFrame();
  }
};

TEST_F(MainMenuTest, AModeNeedsAPurseOfTwoHundred) {
  SignIn();
  GameManager::Instance().isFirstAd = true;
  Load(3);
  struct Mode {
    const char* button;
    uint8_t mode;
  } modes[] = {{"HurdleButton", 0}, {"TimeTrialButton", 1}, {"FlatRaceButton", 2}};
  for (const Mode& m : modes) {
    SCOPED_TRACE(m.button);
    GameManager::Instance().Mycash = 199;
    ASSERT_TRUE(ui.Click(m.button));
    EXPECT_TRUE(Shown("CashErr"));
    EXPECT_FALSE(Shown("Loading"));
    EXPECT_TRUE(NothingSent());
    ASSERT_TRUE(ui.Click("CashErrOk"));

    GameManager::Instance().Mycash = 200;
    GameManager::Instance().isTrainingMode = true;
    ASSERT_TRUE(ui.Click(m.button));
    EXPECT_FALSE(Shown("CashErr"));
    EXPECT_TRUE(Shown("Loading"));
    EXPECT_EQ(GameManager::Instance().RoomMode, m.mode);
    EXPECT_FALSE(GameManager::Instance().isTrainingMode);
    EXPECT_EQ(NextRequest().Tag(), S::GetOpenRooms);
    game::RoomManager::OnDataHandler(roomstest::Received(S::JoinFailed, {3}));
    EXPECT_FALSE(Shown("Loading"));
  }
}

// The run's first Play asks for the loading advert and matches 1.5 s later; the next one at once.
TEST_F(MainMenuTest, FirstPlayWaitsForItsAdvertTheSecondMatchesAtOnce) {
  SignIn();
  GameManager::Instance().Mycash = 5000;
  Load(3);
  EXPECT_TRUE(adCodes.empty()) << "a normal start of the menu asks for no advert";
  ASSERT_TRUE(ui.Click("FlatRaceButton"));
  EXPECT_EQ(adCodes, std::vector<int32_t>{7});
  EXPECT_TRUE(Shown("Loading"));
  world.RunFor(1.4f);
  EXPECT_TRUE(NothingSent());
  world.RunFor(0.2f);
  EXPECT_EQ(NextRequest().Tag(), S::GetOpenRooms);

  game::RoomManager::OnDataHandler(roomstest::Received(S::JoinFailed, {3}));
  ASSERT_TRUE(ui.Click("HurdleButton"));
  EXPECT_EQ(NextRequest().Tag(), S::GetOpenRooms);
  EXPECT_EQ(adCodes, std::vector<int32_t>{7});
}

// Not signed in, a mode takes no fee: the player is sent to sign in.
TEST_F(MainMenuTest, AModeWithoutSignInLeadsToSignIn) {
  GameManager::Instance().Mycash = 5000;
  Load(3);
  ASSERT_TRUE(ui.Click("HurdleButton"));
  EXPECT_FALSE(Shown("Loading"));
  EXPECT_EQ(SceneAfterFrame(), "Login");
}

TEST_F(MainMenuTest, BackFromARaceAsksForAdvertsOneAndSix) {
  GameManager::Instance().isMenuAd = true;
  Load(3);
  EXPECT_EQ(adCodes, (std::vector<int32_t>{1, 6}));
}

TEST_F(MainMenuTest, ShowsNameLevelStarsAndPurse) {
  GameManager& gm = GameManager::Instance();
  gm.MyPlayer = std::make_shared<game::Player>();
  gm.MyPlayer->Name = "Ann";
  gm.Mycash = 1234567;
  Preferences::Instance().SetWinAvg(10);
  Preferences::Instance().SetRankStarts(2);
  Preferences::Instance().SetLevel(4);
  Load(3);
  EXPECT_EQ(TextAt("MyName"), "Ann");
  EXPECT_EQ(TextAt("CashText"), "1234567");  // plain until it changes
  EXPECT_EQ(TextAt("LevelText"), "Lv. 4");
  EXPECT_EQ(TextAt("FrndStatus"), "0/0");  // online / all, from the friend panel's empty lists
  auto* stars = engine::UiDriver::FindObject(world, "StarsObj");
  ASSERT_NE(stars, nullptr);
  std::vector<std::string> faces;
  for (int i = 0; i < 5; ++i)
    faces.push_back(stars->transform().GetChild(i)->gameObject().GetComponent<engine::Image>()->sprite.name);
  EXPECT_EQ(faces, (std::vector<std::string>{"star", "star", "star", "star_empty", "star_empty"}));
}

// Escape closes one thing per press, in a fixed order, however long it is held.
TEST_F(MainMenuTest, BackKeyOrder) {
  SignIn();
  Load(3);
  MenuUiController* menu = Menu();
  ASSERT_NE(menu, nullptr);
  engine::GameObject* shop = nullptr;
  {
    engine::World::Scope scope(world);
    shop = engine::GameObject::Create("ShopStand");
    menu->HorseSelEnvObj = shop;
    menu->OnShopObj();
    menu->showsettingobj();
    GameManager::Instance().Mycash = 10;
    menu->NationHuntMode();
  }
  world.RunFrame();
  ASSERT_TRUE(Shown("SettingObj"));
  ASSERT_TRUE(Shown("CashErr"));

  HoldEscape();
  world.RunFor(0.5f);  // the fly-out slides home and hides itself
  EXPECT_FALSE(Shown("SettingObj"));
  EXPECT_TRUE(Shown("CashErr"));
  EXPECT_TRUE(shop->activeSelf());

  HoldEscape();
  EXPECT_FALSE(Shown("CashErr"));
  EXPECT_TRUE(shop->activeSelf());

  HoldEscape();
  EXPECT_FALSE(shop->activeSelf());
  EXPECT_TRUE(Shown("MainMenuPanel"));
  EXPECT_FALSE(Shown("ExitObj"));

  HoldEscape();
  EXPECT_TRUE(Shown("ExitObj"));
  EXPECT_EQ(adCodes, std::vector<int32_t>{5});
  HoldEscape();  // the prompt's way back answers No
  EXPECT_FALSE(Shown("ExitObj"));
  EXPECT_EQ(adCodes, (std::vector<int32_t>{5, 3}));

  // Nothing while the loading overlay is up.
  GameManager::Instance().Mycash = 5000;
  {
    engine::World::Scope scope(world);
    menu->FlatRaceMode();
  }
  HoldEscape();
  EXPECT_FALSE(Shown("ExitObj"));
}

TEST_F(MainMenuTest, ExitPromptYesQuits) {
  Load(3);
  ASSERT_TRUE(ui.Click("QuitButton"));
  EXPECT_TRUE(Shown("ExitObj"));
  ASSERT_TRUE(ui.Click("NoButton"));
  EXPECT_FALSE(Shown("ExitObj"));
  EXPECT_FALSE(engine::Application::isQuitting());
  ASSERT_TRUE(ui.Click("QuitButton"));
  ASSERT_TRUE(ui.Click("YesButton"));
  EXPECT_EQ(adCodes, (std::vector<int32_t>{5, 3, 5, 3}));
  engine::World::Scope scope(world);
  EXPECT_TRUE(engine::Application::isQuitting());
}

// "AddCash" sent to the menu's object: the purse grows, the coin sounds (while sound is on), the text
// turns to the money format and the server hears the new purse. Without a sign-in it changes nothing.
TEST_F(MainMenuTest, AddCashReachesThePurseTheTextAndTheServer) {
  GameManager::Instance().Mycash = 98000;
  Load(3);
  engine::GameObject* lobby = engine::UiDriver::FindObject(world, "Lobby");
  ASSERT_NE(lobby, nullptr);
  {
    engine::World::Scope scope(world);
    lobby->SendMessage("AddCash", 2000);
  }
  EXPECT_EQ(GameManager::Instance().Mycash, 98000);
  EXPECT_TRUE(NothingSent());

  SignIn();
  world.settings().SetString("username", "ann");
  auto* output = world.GetSystem<engine::AudioSystem>().nullOutput();
  ASSERT_NE(output, nullptr);
  struct Case {
    int32_t sound;
    int coins;
  } cases[] = {{1, 1}, {0, 0}};
  int64_t expected = 98000;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sound);
    Preferences::Instance().SetSound(c.sound);
    output->Clear();
    {
      engine::World::Scope scope(world);
      lobby->SendMessage("AddCash", 2000);
    }
    expected += 2000;
    world.RunFrame();
    EXPECT_EQ(GameManager::Instance().Mycash, expected);
    EXPECT_EQ(output->StartCount("coin"), c.coins);
    net::Message m = NextRequest();
    ASSERT_EQ(m.Tag(), net::LoginSubjects::UpdateCash);
    auto reader = m.GetReader();
    EXPECT_EQ(reader.ReadString(), "ann");
    EXPECT_EQ(reader.ReadInt64(), expected);
  }
  EXPECT_EQ(TextAt("CashText"), "1.02 Lac");
}

TEST_F(MainMenuTest, TrainingSignsOutFirst) {
  SignIn();
  Load(3);
  ASSERT_TRUE(ui.Click("TrainingButton"));
  EXPECT_TRUE(GameManager::Instance().isTrainingMode);
  EXPECT_EQ(GameManager::Instance().isStartLogin, 0);
  EXPECT_TRUE(Shown("Loading"));
  EXPECT_EQ(NextRequest().Tag(), net::LoginSubjects::LogoutUser);
}

// The server started the room's game: the race scene loads in the background behind a progress bar.
TEST_F(MainMenuTest, RaceSceneLoadsWithAProgressBar) {
  SignIn();
  Load(3);
  {
    engine::World::Scope scope(world);
    Menu()->LoadingUI(1);
    Menu()->LoadingUI(1);  // a repeat starts no second load
  }
  engine::GameObject* bar = nullptr;
  if (auto* t = engine::UiDriver::FindObject(world, "Lobby")->transform().Find("Loading/FillBar"))
    bar = &t->gameObject();
  ASSERT_NE(bar, nullptr);
  std::vector<float> seen;
  for (int i = 0; i < 10 && world.scenes().activeName() != "Race"; ++i) {
    seen.push_back(bar->GetComponent<engine::Slider>()->value());
    world.RunFrame();
  }
  EXPECT_EQ(world.scenes().activeName(), "Race");
  ASSERT_GE(seen.size(), 2u);
  EXPECT_GT(seen.back(), seen.front());
}

}  // namespace
