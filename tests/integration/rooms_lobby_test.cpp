// Three (and more) players' games against one real server in this process, each client world on a
// thread of its own running its frames all the time, as separate devices would. They sign in at
// protocol level and then use the lobby of the shipped menu scene the way a player does.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <mutex>
#include <set>
#include <thread>

#include "engine/core/game_object.hpp"
#include "engine/platform/resources.hpp"
#include "engine/platform/settings_store.hpp"
#include "engine/ui/text.hpp"
#include "engine/ui/ui_driver.hpp"
#include "game/core/game_manager.hpp"
#include "game/login/login_manager.hpp"
#include "game/login/rsa.hpp"
#include "game/rooms/player_info.hpp"
#include "game/rooms/player_listing.hpp"
#include "game/rooms/room_manager.hpp"
#include "game/scenes/main_menu_scene.hpp"
#include "game/scenes/race_scene.hpp"
#include "game/scenes/splash_scene.hpp"
#include "tests/support/test_server.hpp"
#include "tests/support/test_world.hpp"

namespace {

using game::GameManager;
using game::LoginManager;
using game::PlayerInfo;
using game::RoomManager;
using Labels = std::vector<std::string>;

// One player's game on its own thread. The test hands it steps (run between two frames with its
// world current) and waits for conditions; the frames go on in between.
class GameOnThread {
 public:
  GameOnThread(std::uint16_t port, std::string name) : name_(std::move(name)) {
    thread_ = std::thread([this, port] { Run(port); });
    ready_.get_future().wait();
  }
  ~GameOnThread() {
    {
      std::lock_guard lock(mutex_);
      stop_ = true;
    }
    thread_.join();
  }

  template <class F>
  auto In(F f) -> decltype(f()) {
    std::packaged_task<decltype(f())()> task(std::move(f));
    auto result = task.get_future();
    {
      std::lock_guard lock(mutex_);
      tasks_.emplace_back([&task] { task(); });
    }
    return result.get();
  }

  bool WaitFor(const std::function<bool()>& done, double seconds = 15) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end) {
      if (In(done)) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
  }

  // Creates the account, signs in with it and opens the menu scene with the given purse.
  bool SignInAndOpenMenu(std::optional<std::int64_t> purse = {}) {
    const std::string password = "secret-" + name_;
    In([&] {
      signUps_ = LoginManager::onSuccessfulAddUser().Subscribe([this] { signedUp_ = true; });
      engine::World::Current().settings().SetString("username", name_);
      LoginManager::AddUser(name_, password, "notfb", 0, name_);
    });
    if (!WaitFor([this] { return signedUp_; })) return false;
    In([&] { LoginManager::Login(name_, password, "notFb"); });
    if (!WaitFor([] { return LoginManager::IsLoggedIn() && GameManager::Instance().MyPlayer != nullptr; }))
      return false;
    In([&] {
      if (purse) {
        GameManager::Instance().Mycash = *purse;
        RoomManager::UpdateMyCash(*purse, name_);
      }
      engine::World::Current().scenes().Load(3);
    });
    return WaitFor([] { return engine::World::Current().scenes().activeName() == "MainMenu_horse"; });
  }

  // Presses a race-mode button and waits until this client is in a room and in the race scene.
  bool PlayMode(const char* button) {
    // Matchmaking at once: the run's first Play would wait 1.5 s for its advert, which eats into the
    // host's ten seconds for late joiners on a slow machine.
    if (!In([button] {
          game::GameManager::Instance().isFirstAd = true;
          return engine::UiDriver(engine::World::Current()).Click(button);
        }))
      return false;
    return WaitFor([] {
      return RoomManager::CurrentRoom().has_value() && engine::World::Current().scenes().activeName() == "Race";
    });
  }

  Labels RosterLabels() {
    return In([] {
      Labels out;
      for (auto& row : PlayerInfo::_playerListings())
        if (row) out.push_back(row->_playerName->text);
      return out;
    });
  }
  bool WaitForRoster(const Labels& expected) {
    return WaitFor([&] {
      Labels now;
      for (auto& row : PlayerInfo::_playerListings())
        if (row) now.push_back(row->_playerName->text);
      return now == expected;
    });
  }
  std::uint16_t RoomId() {
    return In([] { return RoomManager::CurrentRoom() ? RoomManager::CurrentRoom()->Id : 0; });
  }
  bool IsHost() {
    return In([] { return RoomManager::IsHost(); });
  }
  int Slot() {
    return In([] { return GameManager::Instance().MyPlayer->posi; });
  }
  const std::string& Name() const { return name_; }

 private:
  void Run(std::uint16_t port) {
    engine::World world(gametest::QuietOptions());
    gametest::UseTestBuildSettings(world, port);
    world.resources().SetText("PublicKey", testing_support::TestKeyXml());
    world.scenes().SetBuildList({{"Splash", game::BuildSplashScene},
                                 {"Login",
                                  [] {
                                    engine::GameObject::Create("Rsa")->AddComponent<game::Rsa>();
                                    engine::GameObject::Create("LoginManager")->AddComponent<LoginManager>();
                                  }},
                                 {"Level", {}},
                                 {"MainMenu_horse", game::BuildMainMenuScene},
                                 {"Race", game::BuildRaceScene}});
    world.scenes().LoadNow(0);
    // The connect happens as the splash starts and brings the sign-in scene.
    gametest::PumpUntil(
        world, [&] { return world.scenes().activeName() == "Login"; }, 15);
    ready_.set_value();
    for (;;) {
      std::deque<std::function<void()>> tasks;
      {
        std::lock_guard lock(mutex_);
        if (stop_) break;
        tasks.swap(tasks_);
      }
      for (auto& t : tasks) t();
      world.RunFrame();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    signUps_.Unsubscribe();
  }

  std::string name_;
  std::thread thread_;
  std::promise<void> ready_;
  std::mutex mutex_;
  std::deque<std::function<void()>> tasks_;
  bool stop_ = false;
  bool signedUp_ = false;
  engine::Subscription signUps_;
};

class RoomsLobbyTest : public ::testing::Test {
 protected:
  RoomsLobbyTest() : dir_("lobby"), server_(dir_.Path()) { server_.Start(); }

  testing_support::DataDir dir_;
  testing_support::TestServer server_;
};

TEST_F(RoomsLobbyTest, PlayersOfOneTierAndModeShareARoomAndTheHostRoleMovesOn) {
  // The server gives new accounts 50000: all three are in the "10000" tier.
  GameOnThread ann(server_.Port(), "ann"), bo(server_.Port(), "bo"), cy(server_.Port(), "cy");
  for (GameOnThread* g : {&ann, &bo, &cy}) ASSERT_TRUE(g->SignInAndOpenMenu()) << g->Name();

  // One after the other, as players arrive: the first finds no room and creates one, the others
  // find it.
  // The race scene's clocks (the host takes late joiners for ten seconds, a member without a start
  // leaves after thirty) run slowed down, so that a loaded machine still fits this test in them.
  for (GameOnThread* g : {&ann, &bo, &cy}) {
    ASSERT_TRUE(g->PlayMode("HurdleButton")) << g->Name();
    g->In([] { engine::World::Current().frameTime().SetTimeScale(0.2f); });
  }
  const std::uint16_t room = ann.RoomId();
  EXPECT_EQ(bo.RoomId(), room);
  EXPECT_EQ(cy.RoomId(), room);
  EXPECT_EQ((std::set<int>{ann.Slot(), bo.Slot(), cy.Slot()}), (std::set<int>{0, 1, 2}));
  EXPECT_TRUE(ann.IsHost());
  EXPECT_FALSE(bo.IsHost());
  EXPECT_FALSE(cy.IsHost());
  for (GameOnThread* g : {&ann, &bo, &cy})
    EXPECT_TRUE(g->WaitForRoster({"ann (Host)", "bo", "cy"}))
        << g->Name() << " shows " << testing::PrintToString(g->RosterLabels());

  // The host leaves: back to its menu, and the earliest remaining member hosts.
  ann.In([] { RoomManager::LeaveRoom(); });
  ASSERT_TRUE(ann.WaitFor([] {
    return !RoomManager::CurrentRoom() && engine::World::Current().scenes().activeName() == "MainMenu_horse";
  }));
  EXPECT_TRUE(ann.RosterLabels().empty());
  for (GameOnThread* g : {&bo, &cy})
    EXPECT_TRUE(g->WaitForRoster({"bo (Host)", "cy"}))
        << g->Name() << " shows " << testing::PrintToString(g->RosterLabels());
  EXPECT_TRUE(bo.WaitFor([] { return RoomManager::IsHost(); }));
  EXPECT_FALSE(cy.IsHost());

  // Another mode: a room of its own, although the room of bo and cy has free slots.
  ASSERT_TRUE(ann.PlayMode("FlatRaceButton"));
  EXPECT_NE(ann.RoomId(), room);
  EXPECT_TRUE(ann.IsHost());
  EXPECT_TRUE(ann.WaitForRoster({"ann (Host)"}));

  // Another tier: a purse of 800 cannot join the 10000 room of the same mode and makes a "500" one.
  GameOnThread dee(server_.Port(), "dee");
  ASSERT_TRUE(dee.SignInAndOpenMenu(800));
  ASSERT_TRUE(dee.PlayMode("HurdleButton"));
  EXPECT_NE(dee.RoomId(), room);
  EXPECT_NE(dee.RoomId(), ann.RoomId());
  EXPECT_EQ(dee.In([] { return RoomManager::CurrentRoom()->Name; }), "500");
  EXPECT_TRUE(dee.WaitForRoster({"dee (Host)"}));
  EXPECT_EQ(bo.RosterLabels(), (Labels{"bo (Host)", "cy"}));
}

}  // namespace
