#pragma once

#include <optional>
#include <string>

namespace engine {
class World;
}

namespace game {

// What the command line may change of the build settings. Empty fields change nothing.
struct ClientOverrides {
  std::string server;     // HOST[:PORT]
  std::string web;        // base address of the server's web services
  std::string publicKey;  // file to use as the "PublicKey" resource
  std::string pushPort;   // port of the server's push channel ("0": off)
};

// Reads the build settings of `world`, applies the overrides and registers the scenes. Returns an
// error text for a bad override; the world is then left as it was.
std::optional<std::string> SetUpClient(engine::World& world, const ClientOverrides& overrides);

}  // namespace game
