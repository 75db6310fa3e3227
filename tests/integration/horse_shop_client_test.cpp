// The shop and the daily reward of the shipped main menu, played against a real server: purchases
// are paid and recorded by the server, ownership follows the account, the reward follows the
// server's clock and is credited once per day.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/game_object.hpp"
#include "engine/platform/settings_store.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/text.hpp"
#include "engine/ui/ui_driver.hpp"
#include "game/core/game_manager.hpp"
#include "game/core/pref_keys.hpp"
#include "game/core/preferences.hpp"
#include "game/login/login_manager.hpp"
#include "game/login/rsa.hpp"
#include "game/menus/sdate.hpp"
#include "game/menus/shop_horse_selection.hpp"
#include "game/rooms/room_manager.hpp"
#include "game/scenes/main_menu_scene.hpp"
#include "game/scenes/shop_panel.hpp"
#include "game/scenes/splash_scene.hpp"
#include "server/store/account_store.hpp"
#include "server/store/database.hpp"
#include "server/web/server_clock.hpp"
#include "tests/support/test_server.hpp"
#include "tests/support/test_world.hpp"

namespace {

using game::GameManager;
using game::LoginManager;
using game::Preferences;
using game::ShopHorseSelection;

// One run of the game on this machine: its settings live in `folder`, so a second run with the same
// folder is the game started again.
struct GameRun {
  // Comes first because ui and capture are built from it.
  engine::World world;
  engine::UiDriver ui{world};

  GameRun(const std::string& folder, testing_support::TestServer& server) : world(gametest::QuietOptions(folder)) {
    // The game's static accessors, such as BuildSettings::Current(), take no world argument, so
    // calls to them are made inside a scope for this run's world. In() does the same for the test
    // bodies.
    engine::World::Scope scope(world);
    gametest::UseTestBuildSettings(world, server.Port());
    game::BuildSettings::Current().webBaseUrl = server.WebUrl();
    world.resources().SetText("PublicKey", testing_support::TestKeyXml());
    // The position in this list is the index used to load a scene: Splash is 0, Login 1, Level 2
    // and MainMenu_horse 3. Level and Race have no builder, as these tests only need their places.
    // Inserting a scene before the menu would break each Load(3) below.
    world.scenes().SetBuildList({{"Splash", [] { game::CreateConnectionObject(); }},
                                 {"Login",
                                  [] {
                                    engine::GameObject::Create("Rsa")->AddComponent<game::Rsa>();
                                    engine::GameObject::Create("LoginManager")->AddComponent<LoginManager>();
                                  }},
                                 {"Level", {}},
                                 {"MainMenu_horse", game::BuildMainMenuScene},
                                 {"Race", {}}});
    // Must come last, since the splash scene starts from the build settings, key and scene list
    // set above.
    world.scenes().LoadNow(0);
  }
  // Runs f with this run's world in scope and hands back its result by value.
  template <class F>
  auto In(F f) {
    engine::World::Scope scope(world);
    return f();
  }
  bool Pump(const std::function<bool()>& done, double seconds = 10) {
    return gametest::PumpUntil(world, done, seconds);
  }

  // Signs in to `name` (made on first use), then opens the main menu and waits for the account's horses.
  bool SignInAndOpenMenu(const std::string& name) {
    // Nothing here loads Login; the splash scene moves on to it by itself. A wait that times out
    // at any stage makes the whole call return false.
    if (!Pump([this] { return world.scenes().activeName() == "Login"; })) return false;
    bool added = false, refused = false;
    auto a = In([&] { return LoginManager::onSuccessfulAddUser().Subscribe([&] { added = true; }); });
    auto r = In([&] { return LoginManager::onFailedAddUser().Subscribe([&](uint8_t) { refused = true; }); });
    In([&] { LoginManager::AddUser(name, "pw-" + name, "notfb", 0, name); });
    // A refusal is as good as a success here: on a second run the account already exists, and the
    // sign-in below works with the same password.
    if (!Pump([&] { return added || refused; })) return false;
    In([&] {
      world.settings().SetString(game::PrefKeys::username, name);
      LoginManager::Login(name, "pw-" + name, "notFb");
    });
    if (!Pump([] { return LoginManager::IsLoggedIn(); })) return false;
    In([&] { world.scenes().Load(3); });
    world.RunFrames(2);
    return Pump([this] { return log().Contains("bought horses; riding horse"); });
  }
  engine::LogCapture& log() { return capture; }
  // Although declared this late, it is initialised before the constructor's body runs, so messages
  // from the first scene load are captured as well.
  engine::LogCapture capture{world.log()};

  bool Shown(const char* name) { return engine::UiDriver::FindObject(world, name) != nullptr; }
  // A missing object and one without a Text component both give a marker string, so a comparison
  // fails with a readable message and not with a null dereference.
  std::string TextOf(const char* name) {
    auto* o = engine::UiDriver::FindObject(world, name);
    auto* t = o ? o->GetComponent<engine::Text>() : nullptr;
    return t ? t->text : "<none>";
  }
  // Dereferences both lookups unchecked, so the main menu with its ShopPanel has to be loaded.
  ShopHorseSelection& Shop() {
    return *engine::UiDriver::FindObject(world, "ShopPanel")->GetComponent<ShopHorseSelection>();
  }
  void OpenShop() {
    In([] { game::ShowShop(); });
    world.RunFrames(2);
  }
  // The extra frame lets the click take effect before the test looks at the screen. The result
  // tells whether the click itself succeeded.
  bool Click(const char* name) {
    const bool clicked = ui.Click(name);
    world.RunFrame();
    return clicked;
  }
  // The client's own figure. Tests compare it with ServerPurse, as the two can differ while a
  // report is on its way.
  int64_t Purse() {
    return In([] { return GameManager::Instance().Mycash; });
  }
};

class HorseShopClientTest : public ::testing::Test {
 protected:
  HorseShopClientTest()
      : serverDir_("shopserver"),
        machine_("shopmachine"),
        server_(serverDir_.Path(), [](server::ServerSettings& s) { s.httpPort = 0; }) {
    server_.Start();
  }
  // Every run shares the machine folder, so what one run stores is what the next one finds. The
  // server lives as long as the fixture and keeps its accounts between runs.
  std::unique_ptr<GameRun> Start() { return std::make_unique<GameRun>(machine_.Path().string(), server_); }
  // Reads the stored account directly, not through the protocol. The account must exist, since the
  // lookup is dereferenced unchecked.
  int64_t ServerPurse(const std::string& name) {
    return server_.Get().Context().database.RunNow(
        [&](server::Store& store) { return store.Accounts().FindByName(name)->cash; });
  }

  // The folders are declared before the server that works in one of them, so they outlive it.
  testing_support::DataDir serverDir_, machine_;
  testing_support::TestServer server_;
};

TEST_F(HorseShopClientTest, BrowsingStaysInsideTheCatalogue) {
  auto run = Start();
  ASSERT_TRUE(run->SignInAndOpenMenu("alice"));
  run->OpenShop();
  // A fresh machine rides the free horse: owned and selected, nothing to buy.
  EXPECT_FALSE(run->Shown("BuyButton"));
  EXPECT_FALSE(run->Shown("SelectButton"));
  EXPECT_TRUE(run->Shown("SelectedMark"));
  EXPECT_FALSE(run->Shown("PrevButton"));
  EXPECT_TRUE(run->Shown("ShopHorse0"));
  // Eight steps from horse 0 reach horse 8, the last of nine, where the next button disappears.
  for (int i = 1; i <= 8; ++i) ASSERT_TRUE(run->Click("NextButton")) << i;
  EXPECT_EQ(run->Shop().ItemOn, 8);
  EXPECT_FALSE(run->Shown("NextButton"));
  EXPECT_TRUE(run->Shown("PrevButton"));
  EXPECT_TRUE(run->Shown("ShopHorse8"));
  EXPECT_FALSE(run->Shown("ShopHorse7"));
  EXPECT_EQ(run->TextOf("HorsePriceText"), "80.00 Lac");
  EXPECT_EQ(run->TextOf("HorsePriceHeaderText"), "PRICE :");
  for (int i = 1; i <= 8; ++i) ASSERT_TRUE(run->Click("PrevButton")) << i;
  EXPECT_EQ(run->Shop().ItemOn, 0);
  EXPECT_FALSE(run->Shown("PrevButton"));

  // A stored index past the catalogue shows its last horse, and next leads nowhere.
  run->In([] { Preferences::Instance()._itemSelected = 42; });
  // Start is called again by hand so that the shop rereads the stored selection: 42 is brought
  // down to 8.
  run->In([&] { run->Shop().Start(); });
  EXPECT_EQ(run->Shop().ItemOn, 8);
  EXPECT_FALSE(run->Shown("NextButton"));
  // The button is hidden and cannot be clicked, so its handler is called directly to show that it
  // keeps the bound itself.
  run->In([&] { run->Shop().nextbtn(); });
  EXPECT_EQ(run->Shop().ItemOn, 8);
}

TEST_F(HorseShopClientTest, APurseOfExactlyThePriceBuysAndOneCoinLessDoesNot) {
  auto run = Start();
  ASSERT_TRUE(run->SignInAndOpenMenu("alice"));  // a personal account starts with 50000
  run->OpenShop();
  for (int i = 0; i < 3; ++i) run->Click("NextButton");
  ASSERT_TRUE(run->Shown("BuyButton"));
  ASSERT_TRUE(run->Click("BuyButton"));  // horse 3 costs 50000
  // The purchase is settled by the server, so the owned state appears some frames after the click.
  ASSERT_TRUE(run->Pump([&] { return run->Shown("SelectButton"); }));
  EXPECT_EQ(run->Purse(), 0);
  EXPECT_EQ(ServerPurse("alice"), 0);
  EXPECT_FALSE(run->Shown("BuyButton"));
  // An owned horse shows INFO in place of its price, and the header goes blank.
  EXPECT_EQ(run->TextOf("HorsePriceText"), "INFO");
  EXPECT_EQ(run->TextOf("HorsePriceHeaderText"), "");
  ASSERT_TRUE(run->Click("SelectButton"));
  EXPECT_TRUE(run->Shown("SelectedMark"));
  EXPECT_EQ(run->In([] { return Preferences::Instance().ItemSelected(); }), 3);

  // Horse 1 costs 1000: 999 is refused here and nothing reaches the server.
  for (int i = 0; i < 2; ++i) run->Click("PrevButton");
  // From horse 3, two steps back lead to horse 1. The purse is set on both sides: the client
  // decides by Mycash whether to show the error, and the server still held 0 from the first
  // purchase.
  run->In([] {
    GameManager::Instance().Mycash = 999;
    game::RoomManager::UpdateMyCash(999, "alice");
  });
  ASSERT_TRUE(run->Click("BuyButton"));
  EXPECT_TRUE(run->Shown("CashErrObj"));
  EXPECT_EQ(run->Purse(), 999);
  EXPECT_EQ(run->In([] { return Preferences::Instance().BuyItem1(); }), 0);
  // Closes the error box before the second attempt.
  ASSERT_TRUE(run->Click("CashErrOk"));

  run->In([] {
    GameManager::Instance().Mycash = 1000;
    game::RoomManager::UpdateMyCash(1000, "alice");
  });
  ASSERT_TRUE(run->Click("BuyButton"));
  ASSERT_TRUE(run->Pump([&] { return run->Shown("SelectButton"); }));
  // 1000 less the price of 1000 leaves 0, so the check must let an equal purse through.
  EXPECT_EQ(run->Purse(), 0);
  EXPECT_EQ(ServerPurse("alice"), 0);
}

TEST_F(HorseShopClientTest, OwnershipAndSelectionFollowTheAccountAcrossRestartsAndNotToAnotherAccount) {
  {
    // The inner block destroys this run before the next one starts, so only the settings folder
    // and the server carry anything over.
    auto run = Start();
    ASSERT_TRUE(run->SignInAndOpenMenu("alice"));
    run->OpenShop();
    run->Click("NextButton");
    run->Click("BuyButton");
    ASSERT_TRUE(run->Pump([&] { return run->Shown("SelectButton"); }));
    run->Click("SelectButton");
  }
  {
    auto run = Start();  // the game started again on this machine
    // Read before signing in, so the value can only come from the settings on this machine.
    EXPECT_EQ(run->In([] { return Preferences::Instance().ItemSelected(); }), 1);
    ASSERT_TRUE(run->SignInAndOpenMenu("alice"));
    run->OpenShop();
    EXPECT_EQ(run->Shop().ItemOn, 1);
    EXPECT_TRUE(run->Shown("SelectedMark"));
    EXPECT_FALSE(run->Shown("BuyButton"));
  }
  auto run = Start();
  ASSERT_TRUE(run->SignInAndOpenMenu("bob"));  // another account on the same machine
  // The folder still holds Alice's selection of horse 1. Bob's sign-in has to replace both
  // ownership and selection with his own, which fall back to the free horse.
  EXPECT_EQ(run->In([] { return Preferences::Instance().BuyItem1(); }), 0);
  EXPECT_EQ(run->In([] { return Preferences::Instance().ItemSelected(); }), 0);
  run->OpenShop();
  run->Click("NextButton");
  EXPECT_TRUE(run->Shown("BuyButton"));
}

TEST_F(HorseShopClientTest, TheDailyRewardIsCreditedOncePerServerDayAndOnlyWhenCollected) {
  int y = 0, m = 0, d = 0;
  // The expected day is taken from the server's clock and read with the game's own parser, so it
  // has the form the client will store.
  ASSERT_TRUE(game::sdate::ParseDate(server::ServerClock::DateText(std::chrono::system_clock::now()), y, m, d));
  auto run = Start();
  ASSERT_TRUE(run->SignInAndOpenMenu("alice"));
  // First start: the stored date is 0-0-0.
  ASSERT_TRUE(run->Pump([&] { return run->Shown("dcoins"); }));
  EXPECT_EQ(run->TextOf("Message"), "You Got 2000 Coins Reward !");
  // Leaving the menu without collecting keeps the day unrewarded.
  auto stored = [&] {
    // The pieces are joined without leading zeros, which is why the expected text is built with
    // to_string and not taken from the server's date.
    return run->In([&] {
      auto& s = run->world.settings();
      return std::to_string(s.GetInt("year")) + "-" + std::to_string(s.GetInt("month")) + "-" +
             std::to_string(s.GetInt("day"));
    });
  };
  EXPECT_EQ(stored(), "0-0-0");
  // Loads the menu again with the reward still uncollected. Being offered it a second time shows
  // that the date is stored on collecting and not on showing.
  run->In([&] { run->world.scenes().Load(3); });
  run->world.RunFrames(2);
  ASSERT_TRUE(run->Pump([&] { return run->Shown("dcoins"); }));
  // This button collects as well as closes: 50000 plus the reward of 2000 gives 52000.
  ASSERT_TRUE(run->Click("ClossButton"));
  EXPECT_FALSE(run->Shown("dcoins"));
  EXPECT_EQ(run->Purse(), 52000);
  EXPECT_EQ(stored(), std::to_string(y) + "-" + std::to_string(m) + "-" + std::to_string(d));
  // The report reached the server (the next request's answer follows it).
  ASSERT_TRUE(run->Pump([&] { return ServerPurse("alice") == 52000; }));

  // The same day again: nothing.
  run->In([&] { run->world.scenes().Load(3); });
  // A missing reward is no event to wait for, so the test waits for the log line that says the
  // check has run.
  ASSERT_TRUE(run->Pump([&] { return run->log().Contains("No Reward"); }));
  EXPECT_FALSE(run->Shown("dcoins"));

  // The last reward a month ago.
  run->In([&] { run->world.settings().SetInt("month", m - 1); });
  run->In([&] { run->world.scenes().Load(3); });
  ASSERT_TRUE(run->Pump([&] { return run->Shown("dcoins"); }));
}

// The comparison goes piece by piece: any higher piece gives a reward.
TEST(DailyRewardDate, AnyHigherPieceOfTheServerDateGivesTheReward) {
  struct Case {
    const char* server;
    int storedY, storedM, storedD;
    bool due;
  };
  // The pieces are compared separately: 2024-01-05 against 2023-12-31 is due on the year alone
  // although month and day are lower, and 2024-03-01 against 2024-02-28 on the month. In the last
  // two cases one piece is unreadable and the others equal the stored ones; parsing still
  // succeeds, but no reward follows.
  const Case cases[] = {
      {"2024-03-09 10:00:00", 0, 0, 0, true},      {"2024-03-09", 2024, 3, 9, false},
      {"2024-01-05 00:00:00", 2023, 12, 31, true}, {"2024-03-01 00:00:00", 2024, 2, 28, true},
      {"2024-03-10 00:00:00", 2024, 3, 9, true},   {"2024-xx-09 00:00:00", 2024, 3, 9, false},
      {"20x4-03-09 00:00:00", 2024, 3, 9, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.server);
    // Starting at -1 keeps a piece the parser might leave untouched below every stored value in
    // the table.
    int y = -1, m = -1, d = -1;
    ASSERT_TRUE(game::sdate::ParseDate(c.server, y, m, d));
    EXPECT_EQ(game::sdate::IsRewardDue(y, m, d, c.storedY, c.storedM, c.storedD), c.due);
  }
  int y = 0, m = 0, d = 0;
  // Nine characters, one short of a full date with a two-digit day, so this is rejected outright,
  // unlike the unreadable pieces above.
  EXPECT_FALSE(game::sdate::ParseDate("2024-03-9", y, m, d));
}

}  // namespace
