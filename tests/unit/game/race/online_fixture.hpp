#pragma once
// A race test world in an online race: this client is player 7 in room 21, connected to a
// one-connection loopback server that records what the client sends. Relayed messages are handed
// to the components directly, as the connection would hand them over between frames.

#include <memory>
#include <vector>

#include "game/core/game_control.hpp"
#include "game/rooms/room_manager.hpp"
#include "game/scenes/splash_scene.hpp"
#include "net/message.hpp"
#include "net/message_writer.hpp"
#include "tests/support/loopback_server.hpp"
#include "tests/support/received_message.hpp"
#include "tests/support/test_world.hpp"
#include "tests/unit/game/race/race_fixture.hpp"

namespace racetest {

constexpr uint16_t kMyId = 7;
constexpr uint16_t kRoomId = 21;
using Bytes = std::vector<uint8_t>;
using test_support::Payload;

// The server comes first so that it goes last: dropped before the world, it would make the
// connection's thread write its disconnect into the log while the test takes the log apart.
struct LoopbackServerFirst {
  gametest::LoopbackServer server{kMyId};
};

class OnlineRaceTest : protected LoopbackServerFirst, public RaceTest {
 protected:
  void SetUp() override {
    auto& gm = game::GameManager::Instance();
    gm.isTrainingMode = false;
    gm.MyPlayer = std::make_shared<game::Player>();
    gm.MyPlayer->Id = kMyId;
    game::Room room;
    room.Id = kRoomId;
    game::RoomManager::CurrentRoom() = room;
  }

  // Makes the connection object and waits for the sign-in scene that every connect loads; objects
  // of the test are made after this.
  void Connect() {
    gametest::UseTestBuildSettings(world, server.port());
    world.scenes().SetBuildList({{"Splash", [] { game::CreateConnectionObject(); }},
                                 {"Login", {}},
                                 {"Level", {}},
                                 {"MainMenu_horse", {}},
                                 {"Race", {}}});
    world.scenes().LoadNow(0);
    ASSERT_TRUE(gametest::PumpUntil(world, [this] { return world.scenes().activeName() == "Login"; }));
  }

  net::Message NextRequest() {
    auto m = server.WaitForMessage();
    if (!m) {
      ADD_FAILURE() << "no request reached the server";
      return {};
    }
    return *m;
  }
  bool NothingSent() { return !server.WaitForMessage(std::chrono::milliseconds(100)).has_value(); }

  // The server's relayed copy of a racing message: the sender's id first, then `rest`.
  template <class Fill>
  static net::Message Relay(uint16_t tag, uint16_t sender, Fill rest) {
    return net::Message(tag, Payload([&](net::MessageWriter& w) {
                          w.WriteUInt16(sender);
                          rest(w);
                        }));
  }
  static net::Message Relay(uint16_t tag, uint16_t sender) {
    return Relay(tag, sender, [](net::MessageWriter&) {});
  }
};

inline Bytes PayloadOf(const net::Message& m) { return Bytes(m.Payload().begin(), m.Payload().end()); }

}  // namespace racetest
