/*
 * Drives the connectivity watchdog through the connection object, its alert canvas and a loopback
 * server. The fixture starts with the client aimed at a closed port, so the alert is up from the
 * first frame; tests then force the internet state, redirect the client or press alert buttons,
 * and run frames to let the timed steps happen. Outcomes are read from the alert text, the waiting
 * indicator, the watchdog's flags and the active scene. Leaving for offline play destroys the
 * connection object, and the watchdog reference then reads as empty.
 */
#include "game/core/network_conn_msg.hpp"

#include <gtest/gtest.h>

#include "engine/core/application.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/object_api.hpp"
#include "engine/core/world.hpp"
#include "engine/ui/text.hpp"
#include "engine/ui/ui_driver.hpp"
#include "game/core/game_control.hpp"
#include "game/core/game_manager.hpp"
#include "game/core/server_client.hpp"
#include "game/login/login.hpp"
#include "game/scenes/scene_list.hpp"
#include "game/scenes/splash_scene.hpp"
#include "tests/support/loopback_server.hpp"
#include "tests/support/test_world.hpp"

namespace {

using engine::NetworkReachability;
using game::GameManager;
using game::NetworkConnMsg;

// The real connection object with its watchdog and alert canvas, in a scene past the splash, with
// no connect of its own: each test decides when the client connects.
class NetworkConnMsgTest : public ::testing::Test {
 protected:
  NetworkConnMsgTest() {
    engine::World::Scope scope(world);
    game::RegisterScenes(world);
    world.resources().SetText("PublicKey", gametest::TestKey().PublicKeyXml());
    // Nothing listens on this port, so a connect attempt fails until PointAtServer redirects the
    // client.
    gametest::UseTestBuildSettings(world, gametest::LoopbackServer::ClosedPort());
    world.scenes().LoadNow(game::SceneIndex::Level);
    engine::GameObject* o = game::CreateConnectionObject();
    // Has to be switched off before the first frame, which would otherwise begin a connect. That
    // same frame lets the watchdog find the connection down and show its alert.
    o->GetComponent<game::ServerClient>()->settings.connectAutomatically = false;
    watchdog = o->GetComponent<NetworkConnMsg>();
    world.RunFrame();
  }
  ~NetworkConnMsgTest() override {
    engine::World::Scope scope(world);
    // Removes the forced reachability, so a test that pretended to be offline does not leave that
    // setting behind.
    engine::Application::SetInternetReachabilityOverride(std::nullopt);
  }

  void SetInternet(bool reachable) {
    engine::World::Scope scope(world);
    engine::Application::SetInternetReachabilityOverride(reachable ? NetworkReachability::ReachableViaLocalAreaNetwork
                                                                   : NetworkReachability::NotReachable);
  }
  // Changes only the settings of the existing client; the new port counts from its next connect
  // attempt, so call this before the retry.
  void PointAtServer() {
    engine::World::Scope scope(world);
    game::GameControl::Client()->settings.port = server.port();
  }
  // An alert part that is missing or destroyed counts as not shown, and so does one whose parent
  // is hidden, because activity is taken from the whole hierarchy.
  bool Shown(const engine::Ref<engine::GameObject>& o) const { return o && o->activeInHierarchy(); }
  bool AlertShown() const { return Shown(watchdog->AlertObj); }
  bool WaitingShown() const { return Shown(watchdog->LoadingObj); }
  std::string AlertText() const { return watchdog->AlertText ? watchdog->AlertText->text : "(no text)"; }
  // Presses an alert button as a player would.
  void Press(const char* name) {
    engine::World::Scope scope(world);
    engine::UiDriver driver(world);
    ASSERT_EQ(driver.ClickOutcome(name), engine::UiDriver::Outcome::Clicked) << name;
  }

  // Comes before the world so that it outlives the client living there.
  gametest::LoopbackServer server;
  engine::World world{gametest::QuietOptions()};
  engine::Ref<NetworkConnMsg> watchdog;
};

TEST_F(NetworkConnMsgTest, ADownConnectionShowsTheServerAlertOnTheNextFrameAndLeavesTheRoom) {
  ASSERT_TRUE(watchdog);
  ASSERT_TRUE(watchdog->CanvasObj && watchdog->AlertObj && watchdog->LoadingObj && watchdog->AlertText);
  EXPECT_EQ(engine::Application::sleepTimeout(), engine::SleepTimeout::NeverSleep);
  EXPECT_TRUE(AlertShown());
  EXPECT_EQ(AlertText(), NetworkConnMsg::kNotConnected);

  // Connected: the alert goes; dropped by the server: it is back on the next frame, and the
  // player is no longer in a room.
  PointAtServer();
  {
    engine::World::Scope scope(world);
    game::GameControl::Client()->TryConnect();
  }
  ASSERT_TRUE(gametest::FinishConnect(world));
  world.RunFrame();
  EXPECT_FALSE(Shown(watchdog->CanvasObj));
  // Set by hand, since no room was joined; the check after the drop then shows that the watchdog
  // cleared it.
  GameManager::Instance().InRoom = true;
  server.DropClient();
  ASSERT_TRUE(gametest::PumpUntil(world, [this] { return AlertShown(); }));
  EXPECT_EQ(AlertText(), NetworkConnMsg::kNotConnected);
  EXPECT_FALSE(GameManager::Instance().InRoom);
  EXPECT_TRUE(watchdog->gameObject().transform().GetChild(0)) << "the canvas lives on the connection object";
}

TEST_F(NetworkConnMsgTest, ARetryWithoutInternetWaitsFourSecondsThenAsksForTheInternetAndStays) {
  SetInternet(false);
  Press("AlertRetryButton");
  EXPECT_TRUE(watchdog->isConnCheck);
  // 3.9 s and then 0.2 s more bracket the four-second wait: the indicator is still up at 3.9 and
  // the alert has replaced it by 4.1.
  world.RunFor(3.9);
  EXPECT_TRUE(WaitingShown());
  EXPECT_FALSE(AlertShown());
  world.RunFor(0.2);
  EXPECT_FALSE(WaitingShown());
  EXPECT_TRUE(AlertShown());
  EXPECT_EQ(AlertText(), NetworkConnMsg::kNoInternet);
  world.RunFor(2);
  EXPECT_EQ(AlertText(), NetworkConnMsg::kNoInternet) << "the poll leaves the no-internet alert alone";
}

// A retry whose re-check finds the internet back, past sign-in, with the server still away: the
// connect attempt fails, and the watchdog must neither keep the waiting indicator up nor keep its
// poll paused, and must forget that the internet was lost.
TEST_F(NetworkConnMsgTest, AReCheckThatFindsTheInternetAndFailsToConnectShowsTheAlertAgain) {
  // Marks the player as past sign-in, the state this case is about. It is set back at the end of
  // the test.
  GameManager::Instance().isGamePlay = true;
  SetInternet(false);
  Press("AlertRetryButton");
  world.RunFor(1);
  // The internet returns one second into the wait. Another 3.1 s makes 4.1 in all, so the re-check
  // at four seconds sees it and starts a connect to the closed port.
  SetInternet(true);
  world.RunFor(3.1);
  // True means that the attempt is over, not that it succeeded; here it ends in failure.
  ASSERT_TRUE(gametest::FinishConnect(world));
  world.RunFrames(2);
  EXPECT_FALSE(WaitingShown());
  EXPECT_FALSE(watchdog->isConnCheck);
  EXPECT_FALSE(watchdog->isInternetLose);
  EXPECT_TRUE(AlertShown());
  EXPECT_EQ(AlertText(), NetworkConnMsg::kNotConnected);
  GameManager::Instance().isGamePlay = false;
}

TEST_F(NetworkConnMsgTest, TheNoInternetAlertGivesWayOnceARetryFindsTheInternet) {
  SetInternet(false);
  {
    // CheckInternetNow is static and finds its watchdog through the current world, hence the
    // scope.
    engine::World::Scope scope(world);
    EXPECT_FALSE(NetworkConnMsg::CheckInternetNow());
  }
  world.RunFrame();
  EXPECT_EQ(AlertText(), NetworkConnMsg::kNoInternet);
  SetInternet(true);
  PointAtServer();
  Press("AlertRetryButton");
  // With the internet already back when the button is pressed, the wait is about two seconds, not
  // four: the indicator still shows at 1.9 and the connect is under way by 2.1.
  world.RunFor(1.9);
  EXPECT_TRUE(WaitingShown());
  world.RunFor(0.2);
  ASSERT_TRUE(gametest::FinishConnect(world));
  world.RunFor(1.2);
  EXPECT_FALSE(watchdog->isInternetLose);
  EXPECT_FALSE(watchdog->isConnCheck);
  EXPECT_FALSE(Shown(watchdog->CanvasObj));
  EXPECT_EQ(world.scenes().activeName(), "Login") << "a successful connect goes on to the sign-in";
}

TEST_F(NetworkConnMsgTest, PlayingOfflineStartsATrainingRideWithoutTheConnectionObject) {
  GameManager::Instance().isTrainingMode = false;
  Press("AlertOfflineButton");
  EXPECT_TRUE(GameManager::Instance().isTrainingMode);
  // Checks at 0.9 and 1.1 s bracket a delay of about one second between the press and the change
  // of scene.
  world.RunFor(0.9);
  EXPECT_NE(world.scenes().activeIndex(), game::SceneIndex::Race);
  world.RunFor(0.2);
  engine::World::Scope scope(world);
  EXPECT_EQ(world.scenes().activeIndex(), game::SceneIndex::Race);
  EXPECT_FALSE(watchdog);
  EXPECT_FALSE(game::GameControl::Client());
  GameManager::Instance().isTrainingMode = false;
}

TEST_F(NetworkConnMsgTest, TheLevelsButtonOpensTheLevelModeWithoutTheConnectionObject) {
  GameManager::Instance().isTrainingMode = true;
  Press("AlertLevelsButton");
  world.RunFor(1.1);
  engine::World::Scope scope(world);
  // The fixture already starts in the Level scene, so the index alone would not show that the
  // button acted; the cleared training flag and the missing connection object do.
  EXPECT_EQ(world.scenes().activeIndex(), game::SceneIndex::Level);
  EXPECT_FALSE(GameManager::Instance().isTrainingMode) << "the level selection, not a ride";
  EXPECT_FALSE(watchdog);
  EXPECT_FALSE(game::GameControl::Client());
}

TEST_F(NetworkConnMsgTest, TheSignInScreensOfflineChoiceDropsTheConnectionObject) {
  {
    engine::World::Scope scope(world);
    // Raises the event directly, so the sign-in scene need not be loaded. The frame that follows
    // carries out the destruction.
    game::Login::OnOfflineModeCall().Raise();
  }
  world.RunFrame();
  EXPECT_FALSE(watchdog);
}

}  // namespace
