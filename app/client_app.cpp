#include "app/client_app.hpp"

#include "app/frame_allocations.hpp"
#include "app/scaled_clock.hpp"
#include "base/file_io.hpp"
#include "base/heap_count.hpp"
#include "base/png_codec.hpp"

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>

#include "engine/core/application.hpp"
#include "engine/core/world.hpp"
#include "engine/platform/log.hpp"
#include "engine/platform/paths.hpp"
#include "game/bot/bot_player.hpp"
#include "game/core/build_settings.hpp"
#include "game/core/client_setup.hpp"
#include "game/friends/push_service.hpp"
#include "game/login/social_setup.hpp"
#include "render/gallery/gallery_scene.hpp"
#include "render/window_system.hpp"
#include "sdk/push/local_push_sdk.hpp"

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

// Friends' notifications arrive through the game server's push channel, on the server's host.
static void InstallPushService(engine::World& world) {
  engine::World::Scope scope(world);
  const game::BuildSettings& b = game::BuildSettings::Current();
  sdk::push::LocalPushSdk::Config config;
  config.host = b.serverAddress;
  config.port = b.pushPort;
  config.log = [log = &world.log()](std::string_view line) { log->Info("push: " + std::string(line)); };
  if (b.pushPort == 0) world.log().Info("the push channel is off; friends' notifications are not received");
  game::PushService::Install(world, std::make_unique<sdk::push::LocalPushSdk>(std::move(config)));
}

// The window for a run without --headless: its system comes first, so that the window's events
// become this frame's input before anything reads them. Without a display the game runs headless.
static render::WindowSystem* OpenWindow(engine::World& world, const Options& o) {
  if (o.headless) return nullptr;
  std::string why;
  render::WindowOptions wo;
  wo.allowOffscreen = !o.screenshot.empty() || !o.shotsDir.empty();  // pictures need no screen
  render::WindowSystem* window = render::WindowSystem::Attach(world, wo, &why);
  if (!window) {
    world.log().Warning("no display available; running headless (" + why + ")");
    return nullptr;
  }
  // Real time, paced at the display's rate (vsync paces it too where the display has one).
  world.frameTime().SetTargetFrameRate(window->window().refreshRate());
  return window;
}

int RunClient(const Options& o) {
  if (!engine::IsSafeName(o.profile)) {
    std::fprintf(stderr, "gallopra: the profile name \"%s\" may only use letters, digits, '-', '_' and '.'\n",
                 o.profile.c_str());
    return 2;
  }
  if (o.countAllocations && !base::HeapCount::HooksLinked()) {
    std::fprintf(stderr,
                 "gallopra: --count-allocations needs the allocation counter, which a sanitizer build leaves out\n");
    return 2;
  }
  engine::WorldOptions wo;
  wo.simulatedClock = o.fast;
  wo.settingsFolder = SettingsFolderFor(o);
  wo.assetsFolder = o.assetsDir;
  wo.logFile = LogFileFor(o);
  engine::World world(wo);
  if (o.timeScale != 1) world.SetClock(std::make_unique<ScaledRealClock>(o.timeScale));
  world.log().Info(std::string("gallopra ") + Version() + " starting (profile " + o.profile + ")");
  render::WindowSystem* window = OpenWindow(world, o);
  // Links (store pages, the feedback e-mail) open in the desktop's browser when a player is watching.
  if (window && o.screenshot.empty()) engine::Application::UseSystemUrlHandler();
  if (!o.screenshot.empty() && !window) {
    std::fprintf(stderr, "gallopra: --screenshot needs a window, and none could be opened\n");
    return 1;
  }
  game::BotPlayer* botPlayer = nullptr;  // on a persistent object: it lasts as long as the world
  if (o.gallery) {
    world.scenes().SetBuildList({{render::GalleryScene::kName, [] { render::GalleryScene::Build(); }}});
    world.scenes().LoadNow(0);
  }
  if (!o.gallery) {
    // Build settings with the command line's server, web address, push port and key; then the
    // push service and the start-up scene.
    if (auto err = game::SetUpClient(world, {o.server, o.web, o.publicKey, o.pushPort})) {
      std::fprintf(stderr, "gallopra: %s\n", err->c_str());
      return 2;
    }
    InstallPushService(world);
    if (auto err = game::SetUpSocial(world, o.socialUser)) {
      std::fprintf(stderr, "gallopra: %s\n", err->c_str());
      return 2;
    }
    if (!o.exitOnScene.empty() && world.scenes().IndexOf(o.exitOnScene) < 0) {
      std::fprintf(stderr, "gallopra: --exit-on-scene: there is no scene \"%s\"\n", o.exitOnScene.c_str());
      return 2;
    }
    if (o.bot) {
      game::BotPlayer::Settings bot;
      bot.mode = o.botMode;
      bot.buyHorse = o.botBuy;
      bot.exitAfterRace = o.exitAfterRace;
      bot.friends = {o.befriend, o.invite, o.acceptInvites};
      bot.training = o.training;
      bot.shotsDir = o.shotsDir;
      bot.capture = [window, &world](const std::string& path) {
        if (window) {
          window->CaptureNextFrame(path);
          return;
        }
        // Headless: the off-screen picture the engine keeps.
        engine::World::Scope scope(world);
        engine::TexturePtr shot = engine::Application::CaptureScreenshot();
        auto png = shot ? base::PngCodec::Encode(shot->width(), shot->height(), shot->pixels()) : std::nullopt;
        std::optional<std::string> error = png ? base::WriteFileAtomically(path, std::string(png->begin(), png->end()))
                                               : std::optional<std::string>("the picture could not be encoded");
        if (error) world.log().Warning("bot: no picture written to " + path + ": " + *error);
      };
      botPlayer = game::BotPlayer::Attach(world, std::move(bot));
    }
    world.scenes().LoadNow(0);
  }
  // A screenshot is of the last of the frames asked for (one second's worth when none were).
  long frames = o.frames < 0 && !o.screenshot.empty() ? 60 : o.frames;
  long frame = 0;
  // --exit-on-scene: wall-clock time, so that a run on the simulated clock gets the same limit.
  const double exitTimeout = o.timeout > 0 ? o.timeout : 60;
  const auto startedAt = std::chrono::steady_clock::now();
  std::unique_ptr<FrameAllocations> allocations;
  if (o.countAllocations) allocations = std::make_unique<FrameAllocations>(world);
  // Every way out of the loop prints the allocation figures first.
  auto finish = [&](int code) {
    if (allocations) std::fputs(allocations->Report().c_str(), stdout);
    return code;
  };
  while (!world.hasQuit() && (frames < 0 || frame < frames)) {
    if (!o.exitOnScene.empty()) {
      if (world.scenes().activeName() == o.exitOnScene) {
        world.log().Info("reached scene " + o.exitOnScene + " after " + std::to_string(frame) + " frames; exiting");
        return finish(0);
      }
      if (std::chrono::duration<double>(std::chrono::steady_clock::now() - startedAt).count() > exitTimeout) {
        std::fprintf(stderr, "gallopra: scene %s not reached within %.0f s (now in %s)\n", o.exitOnScene.c_str(),
                     exitTimeout, world.scenes().activeName().c_str());
        world.log().Error("scene " + o.exitOnScene + " not reached within the time limit");
        return finish(3);
      }
    }
    if (window && !o.screenshot.empty() && frame == frames - 1) window->CaptureNextFrame(o.screenshot);
    if (allocations) allocations->BeforeFrame();
    world.RunFrame();
    if (allocations) allocations->AfterFrame();
    ++frame;
  }
  if (window && !o.screenshot.empty() && !window->captured()) {
    std::fprintf(stderr, "gallopra: no screenshot written: %s\n",
                 window->captureError().empty() ? "the run ended before its last frame was drawn"
                                                : window->captureError().c_str());
    return finish(1);
  }
  world.log().Info("gallopra stopped after " + std::to_string(frame) + " frames");
  return finish(botPlayer ? botPlayer->exitCode() : 0);
}

}  // namespace app
