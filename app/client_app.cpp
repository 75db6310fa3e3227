#include "app/client_app.hpp"

#include <cstdio>

#include "engine/core/world.hpp"
#include "engine/platform/log.hpp"
#include "engine/platform/paths.hpp"
#if HAVE_GALLOPRA_GAME
#include "game/core/client_setup.hpp"
#endif

namespace app {

const char* Version() { return "0.1.0"; }

std::string SettingsFolderFor(const Options& o) {
  if (!o.configDir.empty()) return o.configDir;
  return engine::ConfigHome() + "/gallopra/" + o.profile;
}

std::string LogFileFor(const Options& o) {
  if (!o.logFile.empty()) return o.logFile;
  return engine::StateHome() + "/gallopra/" + o.profile + ".log";
}

int RunClient(const Options& o) {
  if (!engine::IsSafeName(o.profile)) {
    std::fprintf(stderr, "gallopra: the profile name \"%s\" may only use letters, digits, '-', '_' and '.'\n",
                 o.profile.c_str());
    return 2;
  }
  engine::WorldOptions wo;
  wo.simulatedClock = o.fast;
  wo.settingsFolder = SettingsFolderFor(o);
  wo.assetsFolder = o.assetsDir;
  wo.logFile = LogFileFor(o);
  engine::World world(wo);
  world.log().Info(std::string("gallopra ") + Version() + " starting (profile " + o.profile + ")");
#if HAVE_GALLOPRA_GAME
  // Build settings with the command line's server, web address and key; then the start-up scene.
  if (auto err = game::SetUpClient(world, {o.server, o.web, o.publicKey})) {
    std::fprintf(stderr, "gallopra: %s\n", err->c_str());
    return 2;
  }
  world.LoadSceneNow(0);
#endif
  if (!o.headless) world.log().Info("no window in this build yet; running headless");
  long frame = 0;
  while (!world.hasQuit() && (o.frames < 0 || frame < o.frames)) {
    world.RunFrame();
    ++frame;
  }
  world.log().Info("gallopra stopped after " + std::to_string(frame) + " frames");
  return 0;
}

}  // namespace app
