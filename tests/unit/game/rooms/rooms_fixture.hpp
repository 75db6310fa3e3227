#pragma once
// A client world for the lobby's tests: connected to a one-connection loopback server (which gives
// the connection id 7 and records every request), with a build list of the game's scene names
// whose builders the test chooses (empty by default), so a test sees which scene a handler asks for.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/world.hpp"
#include "engine/platform/log.hpp"
#include "game/core/game_control.hpp"
#include "game/scenes/splash_scene.hpp"
#include "net/client_events.hpp"
#include "net/login_subjects.hpp"
#include "net/message.hpp"
#include "net/message_writer.hpp"
#include "net/room_record.hpp"
#include "tests/support/loopback_server.hpp"
#include "tests/support/received_message.hpp"
#include "tests/support/test_world.hpp"

namespace roomstest {

using Bytes = std::vector<uint8_t>;

constexpr uint16_t kMyId = 7;

using test_support::Payload;
using test_support::Received;

// Writers of the server's records, for building answers.
inline void WriteRoom(net::MessageWriter& w, uint16_t id, const std::string& name, uint8_t mode, uint8_t max = 5,
                      uint8_t current = 1) {
  net::WriteRoom(w, {.Id = id, .Name = name, .Mode = mode, .MaxPlayers = max, .CurrentPlayers = current});
}
inline void WritePlayer(net::MessageWriter& w, uint32_t id, const std::string& name, bool host, int32_t posi,
                        int32_t type = 0, const std::string& dbId = "db") {
  net::WritePlayer(w, {.Id = id, .Name = name, .IsHost = host, .posi = posi, .TypeNo = type, .DbRegId = dbId});
}

class RoomsTest : public ::testing::Test {
 protected:
  // Builders of the scenes at build index 3 (menu) and 4 (race); set before Connect().
  std::function<void()> menuScene, raceScene;

  gametest::LoopbackServer server{kMyId};
  engine::World world{gametest::QuietOptions()};
  engine::LogCapture log{world.log()};

  // Starts at the splash (which makes the connection object) and waits for the sign-in scene that
  // every successful connect loads.
  void Connect() {
    gametest::UseTestBuildSettings(world, server.port());
    auto menu = [this] {
      if (menuScene) menuScene();
    };
    auto race = [this] {
      if (raceScene) raceScene();
    };
    world.scenes().SetBuildList({{"Splash", [] { game::CreateConnectionObject(); }},
                                 {"Login", {}},
                                 {"Level", {}},
                                 {"MainMenu_horse", menu},
                                 {"Race", race}});
    world.scenes().LoadNow(0);
    ASSERT_TRUE(gametest::PumpUntil(world, [this] { return world.scenes().activeName() == "Login"; }));
    ASSERT_EQ(game::GameControl::Client()->ID(), kMyId);
  }

  // Loads a scene now and runs a frame, so its components have woken and started.
  void Load(int index) {
    world.scenes().Load(index);
    world.RunFrames(2);
  }

  // The scene a handler asked for, after the frame in which the load happens.
  std::string SceneAfterFrame() {
    world.RunFrame();
    return world.scenes().activeName();
  }

  // The next request the client sent.
  net::Message NextRequest() {
    auto m = NextLobbyRequest(std::chrono::seconds(5));
    if (!m) {
      ADD_FAILURE() << "no request reached the server";
      return {};
    }
    return *m;
  }

  // True when no request arrives within a short while.
  bool NothingSent() { return !NextLobbyRequest(std::chrono::milliseconds(100)).has_value(); }

  // The next request other than the menu's question for the account's horses, which the shop's
  // client asks as the menu starts.
  std::optional<net::Message> NextLobbyRequest(std::chrono::milliseconds timeout) {
    for (;;) {
      auto m = server.WaitForMessage(timeout);
      if (!m || m->Tag() != net::LoginSubjects::GetMyHorses) return m;
    }
  }

  bool Logged(engine::LogLevel level, const std::string& text) { return log.Contains(level, text); }
};

inline Bytes PayloadOf(const net::Message& m) { return Bytes(m.Payload().begin(), m.Payload().end()); }

}  // namespace roomstest
