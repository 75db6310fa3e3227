/*
 * Tests the client component that owns the game's connection, mostly against a loopback server
 * inside the same process. Usually the splash builds the connection object and its first frame
 * starts the connect; some tests assemble the object by hand in another scene to choose its parts
 * or settings. Connecting and receiving go on beside the frames, and their results reach the game
 * only when a frame runs, so tests pump frames and then look at the log, the scene and the client.
 * Closing ends an attempt, drops queued messages and reports no lost connection.
 */
#include "game/core/server_client.hpp"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>
#include <thread>

#include "engine/core/game_object.hpp"
#include "engine/core/object_api.hpp"
#include "engine/platform/log.hpp"
#include "engine/platform/resources.hpp"
#include "game/core/build_settings.hpp"
#include "game/core/connection_watch.hpp"
#include "game/core/game_control.hpp"
#include "game/core/game_manager.hpp"
#include "game/scenes/scene_list.hpp"
#include "game/scenes/splash_scene.hpp"
#include "net/message_writer.hpp"
#include "tests/support/loopback_server.hpp"
#include "tests/support/test_world.hpp"

namespace {

using game::GameControl;

// Runs the client in a world that has the game's scenes and a public key, so a successful connect
// can go on to load the sign-in scene.
class ServerClientTest : public ::testing::Test {
 protected:
  ServerClientTest() {
    game::RegisterScenes(world);
    world.resources().SetText("PublicKey", gametest::TestKey().PublicKeyXml());
  }

  std::string Line(const char* start, uint16_t port) {
    return std::string(start) + "127.0.0.1 on port " + std::to_string(port) + " using IPv4.";
  }

  // Starts the game at the splash, whose first frame starts the connect, and runs frames until
  // the attempt is over.
  void StartAtSplash(uint16_t port) {
    // The port has to be in the build settings before the splash runs its first frame, because the
    // connect begins there. FinishConnect also returns true for a failed attempt, so callers check
    // the outcome themselves.
    gametest::UseTestBuildSettings(world, port);
    world.scenes().LoadNow(game::SceneIndex::Splash);
    world.RunFrame();
    ASSERT_TRUE(gametest::FinishConnect(world));
  }

  gametest::LoopbackServer server;  // outlives the world, whose client it serves
  engine::World world{gametest::QuietOptions()};
  engine::LogCapture log{world.log()};
};

TEST_F(ServerClientTest, ConnectLoadsLoginAndEveryReconnectLoadsItAgain) {
  StartAtSplash(server.port());
  EXPECT_EQ(world.scenes().activeName(), "Login");
  EXPECT_TRUE(log.Contains(engine::LogLevel::Info, Line("Connected to ", server.port())));
  ASSERT_TRUE(GameControl::Client());
  EXPECT_TRUE(GameControl::Client()->Connected());
  EXPECT_EQ(GameControl::Client()->ID(), 7);

  server.DropClient();
  ASSERT_TRUE(gametest::PumpUntil(world, [&] { return log.Contains("Disconnected from server, error: "); }));
  auto* control = engine::FindObjectOfType<GameControl>();
  ASSERT_TRUE(control);
  // A lost connection leaves the scene as it is; only the next successful connect loads the
  // sign-in scene again.
  EXPECT_FALSE(control->Connected2());
  EXPECT_EQ(world.scenes().activeName(), "Login");

  // Counted before the reconnect, because the scene's name is "Login" both before and after and
  // could not show a reload.
  uint64_t loads = world.scenes().loads();
  control->TryConnect();
  ASSERT_TRUE(gametest::FinishConnect(world));
  EXPECT_TRUE(control->Connected2());
  EXPECT_EQ(world.scenes().loads(), loads + 1) << "the sign-in scene is loaded again although it is shown";
  EXPECT_EQ(world.scenes().activeName(), "Login");
  EXPECT_EQ(server.Accepted(), 2);
}

TEST_F(ServerClientTest, AFailedConnectLoadsNothingAndTheSplashMovesOnAfterFourSeconds) {
  // Starts from a value other than the initial 0, so the check below proves that the failed
  // connect reset it.
  game::GameManager::Instance().isStartLogin = 5;
  uint16_t closed = gametest::LoopbackServer::ClosedPort();
  StartAtSplash(closed);
  EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, Line("Connection failed to ", closed)));
  EXPECT_FALSE(log.Contains("Connected to "));
  EXPECT_EQ(world.scenes().activeName(), "Splash");
  EXPECT_EQ(world.scenes().loads(), 1u);
  EXPECT_EQ(game::GameManager::Instance().isStartLogin, 0);

  // The failed connect has already used up some frames, so the elapsed time is subtracted to land
  // at 3.85 s of world time. Another 0.3 s reaches 4.15, past the four-second limit.
  world.RunFor(3.85 - world.frameTime().time());
  EXPECT_EQ(world.scenes().activeName(), "Splash");
  world.RunFor(0.3);
  EXPECT_EQ(world.scenes().activeIndex(), 1);
  EXPECT_FALSE(GameControl::Client()->Connected());
}

// "--server [::1]:PORT" used to connect with the IPv4 family and fail with "Host not found".
TEST_F(ServerClientTest, AnIPv6ServerAddressConnectsWithTheIPv6Family) {
  gametest::LoopbackServer v6(7, true);
  // IPv6 may be switched off on the machine running the tests, which says nothing about the
  // client.
  if (!v6.ok()) GTEST_SKIP() << "no IPv6 loopback on this machine";
  gametest::UseTestBuildSettings(world, v6.port());
  {
    engine::World::Scope scope(world);
    // The brackets separate the colons of the address from the one before the port. The override
    // has to be applied before the splash reads the settings and connects.
    ASSERT_FALSE(game::BuildSettings::Current().ApplyServerOverride("[::1]:" + std::to_string(v6.port())));
  }
  world.scenes().LoadNow(game::SceneIndex::Splash);
  world.RunFrame();
  ASSERT_TRUE(gametest::FinishConnect(world));
  EXPECT_TRUE(GameControl::Client()->Connected());
  EXPECT_TRUE(
      log.Contains(engine::LogLevel::Info, "Connected to ::1 on port " + std::to_string(v6.port()) + " using IPv6."));
  EXPECT_EQ(world.scenes().activeName(), "Login");
  // This server goes before the world does: close first, so no disconnect is logged meanwhile.
  GameControl::Client()->Close();
}

// A server that accepts but never sends the connection's id used to freeze the first frame for
// the whole connect time-out. The frames go on meanwhile, and the outcome is logged once known.
TEST_F(ServerClientTest, TheSplashKeepsRunningWhileTheConnectIsUnderWay) {
  // The system completes the TCP handshake for a listening socket without an accept, so the client
  // gets a connection on which the id never arrives and its attempt stays open.
  const int silent = ::socket(AF_INET, SOCK_STREAM, 0);  // listens, never accepts
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // The address was zeroed and its port left at 0, so the system picks a free one; getsockname
  // reads back which, and ntohs turns it into host byte order.
  ASSERT_EQ(::bind(silent, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  ::listen(silent, 4);
  socklen_t len = sizeof addr;
  ::getsockname(silent, reinterpret_cast<sockaddr*>(&addr), &len);
  const uint16_t port = ntohs(addr.sin_port);

  gametest::UseTestBuildSettings(world, port);
  world.scenes().LoadNow(game::SceneIndex::Splash);
  // Sixty frames pass while the attempt is open; with a connect that blocked the main thread, this
  // call would stall.
  world.RunFrames(60);
  game::ServerClient* client = GameControl::Client();
  ASSERT_TRUE(client);
  EXPECT_TRUE(client->Connecting());
  EXPECT_GT(world.frameTime().frameCount(), 59u);
  EXPECT_FALSE(log.Contains("Connection failed to "));
  EXPECT_FALSE(log.Contains("Connected to "));
  client->TryConnect();  // a second attempt waits for the first
  EXPECT_TRUE(log.Contains("a connect attempt is under way"));

  // Closing ends the attempt at once; nothing is reported for it.
  client->Close();
  EXPECT_FALSE(client->Connecting());
  // Gives a result that was queued before the close two frames in which it could still be
  // reported.
  world.RunFrames(2);
  EXPECT_FALSE(log.Contains("Connection failed to "));
  EXPECT_EQ(world.scenes().activeName(), "Splash");
  ::close(silent);
}

// The splash is entered again on the way back from offline rides: it must not build a second
// connection object while one lives, and must build a new one once it is gone.
TEST_F(ServerClientTest, TheSplashBuildsTheConnectionObjectOnlyWhenThereIsNone) {
  StartAtSplash(server.port());
  // Kept to compare identity after the second visit: the same pointer means that the splash reused
  // the living object.
  game::ServerClient* first = GameControl::Client();
  world.scenes().Load(game::SceneIndex::Splash);
  world.RunFrame();
  EXPECT_EQ(engine::FindObjectsOfType<GameControl>().size(), 1u);
  EXPECT_EQ(GameControl::Client(), first);

  // Taken before the destruction, since a Ref turns empty when its object goes while the plain
  // pointer would dangle.
  engine::Ref<game::ServerClient> firstRef(first);
  engine::Destroy(&first->gameObject());
  world.RunFrame();
  EXPECT_FALSE(GameControl::Client()) << "a destroyed connection object must read as absent";
  EXPECT_FALSE(firstRef);
  EXPECT_TRUE(server.WaitForDisconnect()) << "destroying the object closes its connection";

  world.scenes().Load(game::SceneIndex::Splash);
  // Load takes effect during a frame, unlike LoadNow, so one frame more than in StartAtSplash is
  // run for the new splash to start its connect.
  world.RunFrames(2);
  ASSERT_TRUE(gametest::FinishConnect(world));
  ASSERT_TRUE(GameControl::Client());
  EXPECT_TRUE(GameControl::Client()->Connected());
  // Two connections in all: the first and the one of the rebuilt object. The visit in between
  // opened none.
  EXPECT_EQ(server.Accepted(), 2);
}

// Stands in for the connectivity watchdog: its start timer must run on the connection object after
// each successful connect, and only then.
struct WatchStandIn : engine::Component, game::ConnectionWatch {
  // Started counts when the routine begins, finished only after its one-second wait, so a timer
  // cut off midway leaves 1 and 0.
  int started = 0, finished = 0;
  engine::Routine StartTimer() override {
    ++started;
    co_await engine::Wait(1);
    ++finished;
  }
};

TEST_F(ServerClientTest, TheWatchdogsStartTimerRunsAfterASuccessfulConnectOnly) {
  for (bool reachable : {true, false}) {
    SCOPED_TRACE(reachable ? "server up" : "server down");
    engine::World w(gametest::QuietOptions());
    game::RegisterScenes(w);
    gametest::UseTestBuildSettings(w, reachable ? server.port() : gametest::LoopbackServer::ClosedPort());
    w.scenes().LoadNow(game::SceneIndex::Level);
    auto* object = engine::GameObject::Create("GameControl");
    object->AddComponent<game::ServerClient>();
    auto* watch = object->AddComponent<WatchStandIn>();
    object->AddComponent<GameControl>();
    w.RunFrame();
    ASSERT_TRUE(gametest::FinishConnect(w));
    EXPECT_EQ(watch->started, reachable ? 1 : 0);
    // 1.1 s covers the one-second wait. The sign-in scene is loaded in that time, so the routine
    // must belong to an object that outlives scene loads.
    w.RunFor(1.1);
    EXPECT_EQ(watch->finished, reachable ? 1 : 0) << "the timer survives the load of the sign-in scene";
  }
}

TEST_F(ServerClientTest, AFailingHandlerIsLoggedAndLaterMessagesStillArriveOnTheMainThread) {
  gametest::UseTestBuildSettings(world, server.port());
  world.scenes().LoadNow(game::SceneIndex::Level);
  game::ServerClient::Settings settings;
  settings.address = "127.0.0.1";
  settings.port = server.port();
  // Makes the client log a line for each message, counted at the end: two, although handling the
  // first one failed.
  settings.logReceivedMessages = true;
  auto* object = engine::GameObject::Create("GameControl");
  auto* client = object->AddComponent<game::ServerClient>(settings);
  object->AddComponent<GameControl>();
  world.RunFrame();
  ASSERT_TRUE(gametest::FinishConnect(world));
  ASSERT_TRUE(client->Connected());

  // These locals are captured by reference in the handlers below, so they are declared first and
  // outlive both subscriptions.
  std::vector<uint16_t> seen;
  bool offMainThread = false;
  auto subscription =
      client->MessageReceived.Subscribe([&](game::ServerClient&, const net::MessageReceivedEventArgs& e) {
        // Recorded before the throw, so tag 100 appears in the list although its handler fails.
        // Tag 101 after it shows that the exception did not stop delivery.
        seen.push_back(e.Tag());
        if (e.Tag() == 100) throw std::runtime_error("handler broke on 100");
      });
  const auto mainThread = std::this_thread::get_id();
  // A second subscriber compares thread ids for what it receives; the flag only ever goes from
  // false to true, so one wrong thread is enough to fail the test.
  auto threadCheck = client->MessageReceived.Subscribe([&](game::ServerClient&, const net::MessageReceivedEventArgs&) {
    offMainThread |= std::this_thread::get_id() != mainThread;
  });

  const uint8_t payload[] = {1, 2, 3};
  server.Send(100, payload);
  server.Send(101, payload);
  ASSERT_TRUE(gametest::PumpUntil(world, [&] { return seen.size() == 2; }));
  EXPECT_EQ(seen, (std::vector<uint16_t>{100, 101}));
  EXPECT_FALSE(offMainThread);
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "handler broke on 100"));
  EXPECT_EQ(log.Count("Message Received"), 2);
}

TEST_F(ServerClientTest, SendsTagAndPayloadAndStopsEverythingOnClose) {
  StartAtSplash(server.port());
  game::ServerClient* client = GameControl::Client();
  ASSERT_TRUE(client && client->Connected());

  auto writer = client->CreateWriter();
  writer->WriteString("abc").WriteInt32(-1);
  auto message = client->CreateMessage(515, *writer);
  EXPECT_TRUE(client->SendMessage(*message));
  auto got = server.WaitForMessage();
  ASSERT_TRUE(got);
  EXPECT_EQ(got->Tag(), 515);
  // The string is a four-byte big-endian length in bytes, 6 for three characters, then UTF-16 with
  // the low byte first: 'a', 0 and so on. The int32 -1 follows as four 0xFF bytes.
  EXPECT_EQ(std::vector<uint8_t>(got->Payload().begin(), got->Payload().end()),
            (std::vector<uint8_t>{0, 0, 0, 6, 'a', 0, 'b', 0, 'c', 0, 0xFF, 0xFF, 0xFF, 0xFF}));

  // A message handed over but not yet raised when the client closes is dropped with the queue.
  int raised = 0;
  auto subscription =
      client->MessageReceived.Subscribe([&](game::ServerClient&, const net::MessageReceivedEventArgs&) { ++raised; });
  server.Send(200);
  // Waits by sleeping, up to 5000 times 1 ms, and runs no frames, because a frame would raise the
  // message that has to be still queued when the client closes.
  for (int i = 0; i < 5000 && client->PendingTasks() == 0; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  ASSERT_EQ(client->PendingTasks(), 1u);
  client->Close();
  world.RunFrames(3);
  EXPECT_EQ(raised, 0);

  EXPECT_FALSE(client->Connected());
  EXPECT_TRUE(server.WaitForDisconnect());
  // Sending on a closed client is no exception: it returns false and leaves a warning that names
  // the tag.
  EXPECT_FALSE(client->SendMessage(*message));
  EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "tag 515 was not sent"));
  EXPECT_FALSE(log.Contains("Disconnected from server")) << "a local close is not reported as a lost connection";
}

}  // namespace
