#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/graphics/texture.hpp"

namespace engine {

class ScreenCaptureSource;

enum class NetworkReachability { NotReachable, ReachableViaCarrierDataNetwork, ReachableViaLocalAreaNetwork };

enum class RuntimePlatform { LinuxPlayer, Android, IPhonePlayer };

// Values of Application::sleepTimeout.
struct SleepTimeout {
  static constexpr int NeverSleep = -1;
  static constexpr int SystemSetting = -2;
};

// The running application, for the world current on this thread.
struct Application {
  // Ends the run after this frame; every component hears OnApplicationQuit first.
  static void Quit();
  static bool isQuitting();
  static int targetFrameRate();
  static void SetTargetFrameRate(int fps);

  // The window lost or regained the foreground: every component hears OnApplicationPause.
  static void NotifyPause(bool paused);
  static bool isPaused();

  // Opens an address with the system's handler. Every request is recorded (openedURLs, for tests);
  // only http, https and mailto addresses go on to the handler, and by default there is none: the
  // desktop client installs the xdg-open one with UseSystemUrlHandler().
  static void OpenURL(std::string_view url);
  static const std::vector<std::string>& openedURLs();
  static void ClearOpenedURLs();
  static bool IsOpenableUrl(std::string_view url);
  using UrlHandler = std::function<void(const std::string& url)>;
  static void SetUrlHandler(UrlHandler handler);
  // Hands addresses to xdg-open (as one argument, no shell) when a desktop session is present.
  static void UseSystemUrlHandler();

  // Whether the internet can be reached: from the machine's routes (checked at most once a second),
  // unless a test or the settings override it.
  static NetworkReachability internetReachability();
  static void SetInternetReachabilityOverride(std::optional<NetworkReachability> value);

  // The screen-sleep setting (SleepTimeout values or seconds); the window applies it.
  static int sleepTimeout();
  static void SetSleepTimeout(int value);

  static RuntimePlatform platform();
  static void SetPlatformOverride(std::optional<RuntimePlatform> value);

  // The last drawn frame (the renderer installs the source); a blank 1280×720 image headless.
  static TexturePtr CaptureScreenshot();
  static void SetScreenCaptureSource(std::shared_ptr<ScreenCaptureSource> source);
};

}  // namespace engine
