// Two players' games in one process against a real server, run frame by frame in lockstep: each
// world runs one frame, then the test waits until every racing message the server relayed has
// reached both clients before the next frames. Every gauge hit, jump, hurdle hit and progress
// report travels through the server; each player's horse and the other client's copy of it stay
// within one waypoint over the whole race.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <thread>

#include "engine/animation/animator.hpp"
#include "engine/animation/animator_controller.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/object_api.hpp"
#include "engine/core/time.hpp"
#include "engine/physics/box_collider.hpp"
#include "engine/physics/capsule_collider.hpp"
#include "engine/physics/rigidbody.hpp"
#include "engine/platform/resources.hpp"
#include "game/core/game_control.hpp"
#include "game/core/game_manager.hpp"
#include "game/login/login_manager.hpp"
#include "game/login/rsa.hpp"
#include "game/race/controller_logic.hpp"
#include "game/race/racing_manager.hpp"
#include "game/race/racing_speed_factor.hpp"
#include "game/race/way_point_ai.hpp"
#include "game/race/way_points.hpp"
#include "game/rooms/ping_player.hpp"
#include "game/rooms/room_manager.hpp"
#include "game/scenes/race_scene.hpp"
#include "game/scenes/splash_scene.hpp"
#include "net/racing_subjects.hpp"
#include "tests/support/test_server.hpp"
#include "tests/support/test_world.hpp"

namespace {

using game::GameManager;
using game::LoginManager;
using game::RacingManager;
using game::RoomManager;
using game::WayPointAi;
using game::WayPoints;
using S = net::RacingSubjects;

constexpr float kPi = 3.14159265f;
constexpr int kWaypoints = 443;
// Hurdles on the two straights (the lane runs +z along x = +60, then -z along x = -60).
constexpr float kHurdlesOut[] = {70, 150, 230};
constexpr float kHurdlesBack[] = {250, 130};
constexpr float kFinishBack = 20;

// The horse's animation as far as the race needs it: a jump holds the "Jump" state for a second.
struct JumpAnimation : engine::Component {
  float runAgainAt = -1;
  void jump() {
    GetComponent<engine::Animator>()->Play("Jump");
    runAgainAt = engine::Time::time() + 1;
  }
  void Update() override {
    if (runAgainAt >= 0 && engine::Time::time() >= runAgainAt) {
      runAgainAt = -1;
      GetComponent<engine::Animator>()->Play("Run");
    }
  }
  const engine::MessageTable& Messages() const override {
    static const engine::MessageTable table{{"jump", &JumpAnimation::jump}};
    return table;
  }
};

// Counts the racing requests the own horse's followers make on their own (hurdle hits, progress
// reports); the test makes the others itself.
struct SentCounter : engine::Component {
  int hurdles = 0;
  int reports = 0;
  void SendHitHurdles() { ++hurdles; }
  void SendmyWayPointsNo(int32_t) { ++reports; }
  const engine::MessageTable& Messages() const override {
    static const engine::MessageTable table{{"SendHitHurdles", &SentCounter::SendHitHurdles},
                                            {"SendmyWayPointsNo", &SentCounter::SendmyWayPointsNo}};
    return table;
  }
};

engine::AnimatorControllerPtr HorseAnimations() {
  auto c = std::make_shared<engine::AnimatorController>();
  c->name = "horse";
  c->parameters = {{"stop", engine::AnimatorParameterType::Bool}};
  c->states = {{"Run", 1, true}, {"Jump", 1, false}};
  return c;
}

// One player's game: its world, its sign-in and room, and its two horses once the race is set up.
struct Game {
  std::string name;
  engine::World world{gametest::QuietOptions()};
  engine::GameObject* own = nullptr;   // this player's horse
  engine::GameObject* copy = nullptr;  // the copy of the other player's horse
  int handled = 0;                     // messages handed to the game since the race was set up
  int racingHandled = 0;
  bool started = false;
  engine::Subscription counting, starts;

  Game(std::string n, std::uint16_t port) : name(std::move(n)) {
    engine::World::Scope scope(world);
    gametest::UseTestBuildSettings(world, port);
    world.resources().SetText("PublicKey", testing_support::TestKeyXml());
    world.scenes().SetBuildList({{"Splash", [] { game::CreateConnectionObject(); }},
                                 {"Login",
                                  [] {
                                    engine::GameObject::Create("Rsa")->AddComponent<game::Rsa>();
                                    engine::GameObject::Create("LoginManager")->AddComponent<LoginManager>();
                                    engine::GameObject::Create("RoomManager")->AddComponent<RoomManager>();
                                  }},
                                 {"Level", {}},
                                 {"MainMenu_horse", {}},
                                 {"Race", game::BuildRaceScene}});
    world.scenes().LoadNow(0);
  }

  template <class F>
  auto In(F f) {
    engine::World::Scope scope(world);
    return f();
  }
  bool Pump(const std::function<bool()>& done) { return gametest::PumpUntil(world, done, 15); }

  bool SignIn() {
    if (!Pump([this] { return world.scenes().activeName() == "Login"; })) return false;
    bool added = false;
    auto sub = In([&] {
      auto s = LoginManager::onSuccessfulAddUser().Subscribe([&] { added = true; });
      LoginManager::AddUser(name, "secret-" + name, "notfb", 0, name);
      return s;
    });
    if (!Pump([&] { return added; })) return false;
    In([&] { LoginManager::Login(name, "secret-" + name, "notFb"); });
    return Pump([] { return LoginManager::IsLoggedIn(); });
  }
  std::uint32_t MyId() {
    return In([] { return GameManager::Instance().MyPlayer ? GameManager::Instance().MyPlayer->Id : 0u; });
  }
  std::size_t Pending() {
    return In([] { return game::GameControl::Client()->PendingTasks(); });
  }
  WayPoints& OwnFollower() { return *own->GetComponent<WayPoints>(); }
  WayPointAi& CopyFollower() { return *copy->GetComponent<WayPointAi>(); }
  SentCounter& Sent() { return *own->GetComponent<SentCounter>(); }
};

// The oval lane of `kWaypoints` waypoints at height `y`: a 300-unit straight, a half circle, the
// straight back and the half circle home.
engine::GameObject* Oval(float y) {
  auto* lane = engine::GameObject::Create("lane");
  const float straight = 300, radius = 60;
  const float perimeter = 2 * straight + 2 * kPi * radius;
  for (int i = 0; i < kWaypoints; ++i) {
    const float s = perimeter * i / kWaypoints;
    engine::Vector3 p;
    if (s < straight) {
      p = {radius, 0, s};
    } else if (s < straight + kPi * radius) {
      const float a = (s - straight) / radius;
      p = {radius * std::cos(a), 0, straight + radius * std::sin(a)};
    } else if (s < 2 * straight + kPi * radius) {
      p = {-radius, 0, straight - (s - straight - kPi * radius)};
    } else {
      const float a = (s - 2 * straight - kPi * radius) / radius;
      p = {-radius * std::cos(a), 0, -radius * std::sin(a)};
    }
    p.y = y;
    auto* wp = engine::GameObject::Create("wp", &lane->transform());
    wp->transform().SetPosition(p);
  }
  return lane;
}

void Marker(const std::string& name, const std::string& tag, engine::Vector3 at) {
  auto* m = engine::GameObject::Create(name);
  m->SetTag(tag);
  m->transform().SetPosition(at);
  auto* c = m->AddComponent<engine::BoxCollider>();
  c->isTrigger = true;
  c->size = {6, 4, 0.2f};
}

void Hurdle(engine::Vector3 at) {
  auto* h = engine::GameObject::Create("dandag");
  h->transform().SetPosition(at);
  auto* c = h->AddComponent<engine::CapsuleCollider>();
  c->isTrigger = true;
  c->direction = 0;
  c->height = 6;
  c->radius = 0.3f;
  h->AddComponent<engine::Rigidbody>()->SetUseGravity(false);
}

// A lane at height `y` with its hurdles and finish line, and a horse of `owner` on it.
template <class Follower>
engine::GameObject* LaneWithHorse(float y, std::uint32_t owner, float typeSpeed, const std::string& tag) {
  auto* lane = Oval(y);
  for (float z : kHurdlesOut) Hurdle({60, y, z});
  for (float z : kHurdlesBack) Hurdle({-60, y, z});
  Marker("finish", "Finish", {-60, y, kFinishBack});
  auto* h = engine::GameObject::Create("horse");
  h->SetTag(tag);
  h->transform().SetPosition({60, y, 0});
  h->AddComponent<engine::Rigidbody>()->SetIsKinematic(true);
  auto* box = h->AddComponent<engine::BoxCollider>();
  box->isTrigger = true;
  box->size = {1, 2, 2};
  h->AddComponent<engine::Animator>(HorseAnimations());
  h->AddComponent<JumpAnimation>();
  h->AddComponent<SentCounter>();
  h->AddComponent<Follower>();
  h->AddComponent<game::RacingSpeedFactor>();
  h->SendMessage("ClientId", owner);
  h->SendMessage("SpeedVariation", typeSpeed);
  h->SendMessage("swp", lane);
  return h;
}

class RaceLockstepTest : public ::testing::Test {
 protected:
  // The games run frame by frame as fast as they can, far faster than real time and than the
  // server's race clock: its checks of gauge cycles and race times do not apply.
  RaceLockstepTest() : dir_("lockstep"), server_(dir_.Path(), [](server::ServerSettings& s) { s.raceChecks = false; }) {
    server_.Start();
  }

  testing_support::DataDir dir_;
  testing_support::TestServer server_;
};

TEST_F(RaceLockstepTest, EachHorseAndItsCopyOnTheOtherClientStayWithinOneWaypoint) {
  auto ann = std::make_unique<Game>("ann", server_.Port());
  auto bo = std::make_unique<Game>("bo", server_.Port());
  std::array<Game*, 2> games{ann.get(), bo.get()};
  for (Game* g : games) ASSERT_TRUE(g->SignIn()) << g->name;

  // Ann opens a room; Bo joins it and his game goes to the race scene.
  bool opened = false, joined = false;
  auto open = ann->In([&] {
    auto s = RoomManager::onMenuLoading().Subscribe([&](int32_t) { opened = true; });
    RoomManager::CreateRoom("500", true, 0, 0);
    return s;
  });
  ASSERT_TRUE(ann->Pump([&] { return opened && RoomManager::CurrentRoom().has_value(); }));
  auto arrivals = ann->In([&] { return RoomManager::onPlayerJoined().Subscribe([&](const auto&) { joined = true; }); });
  const std::uint16_t room = ann->In([] { return RoomManager::CurrentRoom()->Id; });
  bo->In([&] { RoomManager::JoinRoom(room, 0); });
  ASSERT_TRUE(
      bo->Pump([&] { return RoomManager::CurrentRoom().has_value() && bo->world.scenes().activeName() == "Race"; }));
  ASSERT_TRUE(ann->Pump([&] { return joined; }));
  for (Game* g : games) ASSERT_EQ(g->Pending(), 0u) << g->name;

  const std::uint32_t annId = ann->MyId(), boId = bo->MyId();
  ASSERT_NE(annId, 0u);
  ASSERT_NE(boId, 0u);
  const float annSpeed = 11.2f, boSpeed = 12;
  // Each world: the own horse on the lower lane of its owner, the copy on the other's.
  for (Game* g : games) {
    const bool isAnn = g == ann.get();
    g->In([&] {
      g->own = isAnn ? LaneWithHorse<WayPoints>(0, annId, annSpeed, "myPlayer")
                     : LaneWithHorse<WayPoints>(20, boId, boSpeed, "myPlayer");
      g->copy = isAnn ? LaneWithHorse<WayPointAi>(20, boId, boSpeed, "OtherHorse")
                      : LaneWithHorse<WayPointAi>(0, annId, annSpeed, "OtherHorse");
      engine::GameObject::Create("RacingManager")->AddComponent<RacingManager>();
      // The horses here are the test's own and so is the count of relays: the race scene's
      // controller (its start sequence, ranks and result requests) and the roster's latency probes
      // stay out of it.
      if (auto* probe = engine::FindObjectOfType<game::PingPlayer>()) probe->SetEnabled(false);
      if (auto* logic = engine::FindObjectOfType<game::ControllerLogic>(true)) engine::Destroy(logic);
      // The controller is what lets the race messages held since the join through; the test's
      // horses listen from here on.
      game::GameControl::Client()->ReleaseRaceMessages();
      g->counting = game::GameControl::Client()->MessageReceived.Subscribe(
          [g](game::ServerClient&, const net::MessageReceivedEventArgs& e) {
            ++g->handled;
            g->racingHandled += e.Tag() >= S::Shift && e.Tag() < S::Shift + net::Tags::TagsPerPlugin;
          });
      g->starts = RacingManager::onStartRace().Subscribe([g] {
        g->started = true;
        for (auto* h : {g->own, g->copy}) {
          h->SendMessage("resume");
          h->SendMessage("StarRaceTimer");
        }
      });
    });
  }

  // Racing requests sent so far by both games; each reaches both of them once relayed.
  int sent = 0;
  std::array<int, 2> followerSent{};  // hurdle hits and reports already counted, per game
  auto countFollowerSends = [&] {
    for (int i = 0; i < 2; ++i) {
      const int now = games[i]->Sent().hurdles + games[i]->Sent().reports;
      sent += now - followerSent[i];
      followerSent[i] = now;
    }
  };
  // Waits (without running frames) until every relay of what was sent has reached both clients.
  auto awaitRelays = [&] {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    for (;;) {
      bool all = true;
      for (Game* g : games) {
        const int arrived = g->handled + static_cast<int>(g->Pending());
        if (arrived > sent) {
          ADD_FAILURE() << g->name << " received " << arrived << " messages for " << sent << " sent";
          return false;
        }
        all = all && arrived == sent;
      }
      if (all) return true;
      if (std::chrono::steady_clock::now() > end) {
        ADD_FAILURE() << "the relays of " << sent << " racing messages did not all arrive";
        return false;
      }
      std::this_thread::yield();
    }
  };

  ann->In([] { RacingManager::StartGame(); });
  ++sent;
  ASSERT_TRUE(awaitRelays());

  std::mt19937 random(2024);
  std::uniform_real_distribution<float> gauge(-60, 60);
  int worst = 0, hits = 0, jumps = 0;
  bool finished = false;
  for (int frame = 0; frame < 60 * 200 && !finished; ++frame) {
    for (int i = 0; i < 2; ++i) {
      Game* g = games[i];
      g->world.RunFrame();
      if (!g->started) continue;
      g->In([&] {
        WayPoints& wp = g->OwnFollower();
        if (wp.isComp) return;
        // The player presses on the gauge every four seconds, each at his own moment, and jumps
        // the first hurdle of each straight (the others he runs into).
        if (frame % 240 == 60 + 90 * i) {
          g->own->SendMessage("hit", gauge(random));
          ++hits;
          ++sent;
        }
        const engine::Vector3 at = g->own->transform().position();
        const bool beforeFirstOut = at.x > 0 && at.z > kHurdlesOut[0] - 4 && at.z < kHurdlesOut[0] - 3;
        const bool beforeFirstBack = at.x < 0 && at.z < kHurdlesBack[0] + 4 && at.z > kHurdlesBack[0] + 3;
        if ((beforeFirstOut || beforeFirstBack) && g->own->GetComponent<JumpAnimation>()->runAgainAt < 0) {
          g->own->SendMessage("JumpCall");
          ++jumps;
          ++sent;
        }
      });
    }
    countFollowerSends();
    ASSERT_TRUE(awaitRelays()) << "at frame " << frame;
    finished = true;
    for (int i = 0; i < 2; ++i) {
      WayPoints& own = games[i]->OwnFollower();
      WayPointAi& copy = games[1 - i]->CopyFollower();
      // Once both have crossed the line they slow down each in its own way (the own horse's
      // slow-down, the copy's stop sequence); the race is the part before.
      if (!own.isComp || !copy.isComp) worst = std::max(worst, std::abs(own.point - copy.point));
      finished = finished && own.isComp && copy.isComp;
    }
  }
  ASSERT_TRUE(finished) << "the race did not end";
  EXPECT_LE(worst, 1);
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(games[i]->name);
    EXPECT_TRUE(games[i]->OwnFollower().isFinish) << "crossed the finish line";
    EXPECT_TRUE(games[1 - i]->CopyFollower().isFinish);
    EXPECT_GE(games[i]->Sent().hurdles, 1);
    EXPECT_GE(games[i]->Sent().reports, 5);
    EXPECT_EQ(games[i]->racingHandled, sent) << "only racing messages arrived during the race";
  }
  EXPECT_GE(jumps, 4);
  EXPECT_GE(hits, 10);
}

}  // namespace
