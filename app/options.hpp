#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace app {

// What the command line of `gallopra` asks for.
struct Options {
  bool headless = false;
  bool fast = false;  // simulated clock: fixed 1/60 s frames as fast as they run
  long frames = -1;   // stop after this many frames (-1: run until quit)
  std::string profile = "default";
  std::string configDir;    // settings folder; default $XDG_CONFIG_HOME/gallopra/<profile>
  std::string assetsDir;    // default: the assets folder beside the executable
  std::string logFile;      // default $XDG_STATE_HOME/gallopra/<profile>.log
  std::string server;       // HOST[:PORT] of the game server
  std::string web;          // base address of the server's web services
  std::string pushPort;     // port of the server's push channel ("0": off)
  std::string publicKey;    // file used as the "PublicKey" resource
  std::string socialUser;   // social-network user this profile signs in as
  std::string screenshot;   // write a PNG of the last frame here
  std::string exitOnScene;  // exit 0 once this scene is reached
  double timeout = 0;       // with exitOnScene: give up after this many seconds
  bool gallery = false;
  bool bot = false;
  uint8_t botMode = 2;  // --mode: 0 hurdles, 1 time trial, 2 flat race
  int botBuy = -1;      // --buy: the catalogue horse the bot buys and rides (1-8), -1 for none
  bool exitAfterRace = false;
  bool befriend = false;          // --befriend: asks the riders of its races, accepts every request
  bool invite = false;            // --invite: invites its online friends into its room
  bool acceptInvites = false;     // --accept-invites: waits for an invitation and joins
  bool training = false;          // --training: the bot rides a training ride offline
  std::string shotsDir;           // --shots: pictures of the settled scenes and the race's moments
  double timeScale = 1;           // --time-scale: the game's clock runs this many times faster
  bool countAllocations = false;  // --count-allocations: heap allocations per frame, by scene, at exit
  bool help = false;
  bool version = false;
};

// Parses argv. Returns an error text for an unknown option or a missing or bad value.
std::optional<std::string> ParseOptions(int argc, char** argv, Options& out);
std::string UsageText();

}  // namespace app
