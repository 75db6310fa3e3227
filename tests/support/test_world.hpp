#pragma once
// A client world for the game's tests: quiet log, settings in memory (or in a folder), build
// settings of the test's own choosing, and helpers that wait for the network.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>

#include "crypto/rsa_private_key.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/world.hpp"
#include "engine/platform/resources.hpp"
#include "game/core/build_settings.hpp"
#include "game/core/game_control.hpp"
#include "game/core/server_client.hpp"
#include "game/login/login_manager.hpp"
#include "game/login/rsa.hpp"
#include "game/scenes/splash_scene.hpp"
#include "tests/support/test_key.hpp"

namespace gametest {

inline std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The shared RSA-4096 test key.
using testing_support::TestKey;

inline engine::WorldOptions QuietOptions(std::string settingsFolder = {}) {
  engine::WorldOptions o;
  o.logToStderr = false;
  o.settingsFolder = std::move(settingsFolder);
  return o;
}

// Build settings of the tests: a loopback server and known passwords. The assets folder is not
// consulted, so a test never depends on the shipped values.
inline void UseTestBuildSettings(engine::World& world, uint16_t port) {
  engine::World::Scope scope(world);
  world.resources().SetText("build_settings", "{}");
  auto& b = game::BuildSettings::Current();
  b.serverAddress = "127.0.0.1";
  b.serverPort = port;
  b.guestPassword = "guest-secret";
  b.linkedAccountPassword = "linked-secret";
}

// The build list with the real splash and a sign-in scene that holds only the login client and
// the key. The sign-in screen is left out: it moves on to the main menu after a sign-in (where no
// login client listens), and these tests follow the login client alone.
inline void RegisterLoginClientScenes(engine::World& world) {
  world.scenes().SetBuildList({{"Splash", game::BuildSplashScene},
                               {"Login",
                                [] {
                                  engine::GameObject::Create("Rsa")->AddComponent<game::Rsa>();
                                  engine::GameObject::Create("LoginManager")->AddComponent<game::LoginManager>();
                                }},
                               {"Level", {}},
                               {"MainMenu_horse", {}},
                               {"Race", {}}});
}

// Runs frames until `done` holds or `seconds` of real time have passed.
inline bool PumpUntil(engine::World& world, const std::function<bool()>& done, double seconds = 5) {
  auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (std::chrono::steady_clock::now() < end) {
    world.RunFrame();
    {
      engine::World::Scope scope(world);
      if (done()) return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return false;
}

// Runs frames until the connection object's connect attempt is over and its outcome taken up
// (the sign-in scene, after a successful one, is loaded at the end of that frame).
inline bool FinishConnect(engine::World& world, double seconds = 15) {
  return PumpUntil(
      world,
      [] {
        game::ServerClient* client = game::GameControl::Client();
        return client && !client->Connecting();
      },
      seconds);
}

}  // namespace gametest
