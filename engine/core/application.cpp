/*
 * Answers application-wide requests from the world current on the calling thread. Quitting, frame
 * rate and pause notices are forwarded to that world; the other settings sit in one
 * ApplicationState fetched through it, so they do not carry over between worlds. Reachability and
 * platform look at an override before working out their own answer. URLs are recorded first, then
 * checked, then given to whichever handler is installed.
 */
#include "engine/core/application.hpp"

#include <cxxabi.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <typeinfo>

#include "engine/core/world.hpp"
#include "engine/graphics/screen_capture.hpp"
#include "engine/platform/log.hpp"

extern char** environ;

namespace engine {

namespace {

struct ApplicationState {
  bool paused = false;
  std::vector<std::string> opened;
  Application::UrlHandler urlHandler;
  std::optional<NetworkReachability> reachabilityOverride;
  NetworkReachability cachedReachability = NetworkReachability::NotReachable;
  // Far enough in the past that the first query passes the one-second test and reads the routes.
  double reachabilityCheckedAt = -1e9;
  int sleepTimeout = SleepTimeout::SystemSetting;
  std::optional<RuntimePlatform> platformOverride;
  std::shared_ptr<ScreenCaptureSource> capture;
};

ApplicationState& State() { return World::Current().Static<ApplicationState>(); }

// A default route on any interface but loopback means the machine can reach beyond itself.
bool HasDefaultRoute() {
  // If either table cannot be opened, its reads fail at once and it simply contributes no route.
  std::ifstream v4("/proc/net/route");
  std::string line;
  std::getline(v4, line);  // header
  while (std::getline(v4, line)) {
    std::istringstream in(line);
    std::string iface, dest;
    in >> iface >> dest;
    if (iface != "lo" && dest == "00000000") return true;
  }
  std::ifstream v6("/proc/net/ipv6_route");
  while (std::getline(v6, line)) {
    std::istringstream in(line);
    std::string dest, destLen, fields[7], iface;
    in >> dest >> destLen;
    // Steps over the seven columns between the prefix length and the interface: source, its
    // length, next hop, metric, reference count, use count and flags.
    for (auto& f : fields) in >> f;
    in >> iface;
    // 32 hex zeros with prefix length 00 is ::/0; the length matters, since other prefixes can
    // also start at the zero address.
    if (iface != "lo" && dest == std::string(32, '0') && destLen == "00") return true;
  }
  return false;
}

void LaunchXdgOpen(const std::string& url) {
  if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) {
    LogWarning("OpenURL: no desktop session to open " + url);
    return;
  }
  std::string program = "xdg-open";
  // The spawn call takes a null-terminated array of mutable char pointers, hence the named string
  // and the cast.
  std::vector<char*> argv = {program.data(), const_cast<char*>(url.c_str()), nullptr};
  pid_t pid = 0;
  if (posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv.data(), environ) != 0) {
    LogWarning("OpenURL: xdg-open could not be started for " + url);
    return;
  }
  // Reap it when it ends, so no zombie stays behind.
  std::thread([pid] {
    int status = 0;
    // Blocks only the detached thread, so the frame does not wait for the child; pid is captured
    // by value because the launching function may have returned.
    waitpid(pid, &status, 0);
  }).detach();
}

}  // namespace

void Application::Quit() { World::Current().RequestQuit(); }
bool Application::isQuitting() { return World::Current().quitRequested(); }
int Application::targetFrameRate() { return World::Current().frameTime().targetFrameRate(); }
void Application::SetTargetFrameRate(int fps) { World::Current().frameTime().SetTargetFrameRate(fps); }

void Application::NotifyPause(bool paused) {
  auto& s = State();
  if (s.paused == paused) return;
  // Stored before the notification, so a handler that asks isPaused() gets the new value. Repeated
  // notices with the same value stop above.
  s.paused = paused;
  World::Current().lifecycle().NotifyPause(paused);
}

bool Application::isPaused() { return State().paused; }

bool Application::IsOpenableUrl(std::string_view url) {
  auto colon = url.find(':');
  if (colon == std::string_view::npos) return false;
  std::string scheme;
  for (char c : url.substr(0, colon)) scheme.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
  // Control characters such as newline or tab refuse the address wherever they occur, not just in
  // the scheme.
  for (char c : url)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return false;
  if (scheme == "mailto") return url.size() > colon + 1;
  return (scheme == "http" || scheme == "https") && url.substr(colon).starts_with("://") && url.size() > colon + 3;
}

void Application::OpenURL(std::string_view url) {
  auto& s = State();
  // An owned copy stays valid even if the view points into the opened list, which may reallocate
  // on push_back.
  std::string u(url);
  s.opened.push_back(u);
  if (!IsOpenableUrl(u)) {
    World::Current().log().Warning("OpenURL: not opening \"" + u +
                                   "\": only http, https and mailto addresses are opened");
    return;
  }
  if (s.urlHandler) s.urlHandler(u);
}

const std::vector<std::string>& Application::openedURLs() { return State().opened; }
void Application::ClearOpenedURLs() { State().opened.clear(); }
void Application::SetUrlHandler(UrlHandler handler) { State().urlHandler = std::move(handler); }
void Application::UseSystemUrlHandler() { SetUrlHandler(LaunchXdgOpen); }

NetworkReachability Application::internetReachability() {
  auto& s = State();
  if (s.reachabilityOverride) return *s.reachabilityOverride;
  double now = World::Current().clock().Now();
  // Time comes from the world's clock, so under a simulated clock the cache ages with simulated
  // seconds, not real ones.
  if (now - s.reachabilityCheckedAt >= 1.0) {
    s.reachabilityCheckedAt = now;
    s.cachedReachability =
        HasDefaultRoute() ? NetworkReachability::ReachableViaLocalAreaNetwork : NetworkReachability::NotReachable;
  }
  return s.cachedReachability;
}

void Application::SetInternetReachabilityOverride(std::optional<NetworkReachability> value) {
  State().reachabilityOverride = value;
}

int Application::sleepTimeout() { return State().sleepTimeout; }
void Application::SetSleepTimeout(int value) { State().sleepTimeout = value; }

RuntimePlatform Application::platform() {
  auto& s = State();
  return s.platformOverride ? *s.platformOverride : RuntimePlatform::LinuxPlayer;
}
void Application::SetPlatformOverride(std::optional<RuntimePlatform> value) { State().platformOverride = value; }

TexturePtr Application::CaptureScreenshot() {
  auto& s = State();
  // With no source, or a source that yields no frame, control falls through to the black image, so
  // callers get a texture either way.
  if (s.capture)
    if (auto frame = s.capture->CaptureFrame()) return frame;
  return std::make_shared<Texture>(1280, 720, Color::black());
}

void Application::SetScreenCaptureSource(std::shared_ptr<ScreenCaptureSource> source) {
  State().capture = std::move(source);
}

std::string ReadableTypeName(const std::type_info& type) {
  int status = 0;
  // __cxa_demangle returns a malloc'd buffer, which is why the deleter is std::free. If it fails,
  // the raw type name is used below.
  std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
  std::string full = status == 0 && name ? name.get() : type.name();
  // The class name without its namespaces, as the player would call it.
  auto colon = full.rfind("::");
  // For "engine::AudioSource" the last "::" is at 6, so the text from 8 on, "AudioSource", is
  // returned.
  return colon == std::string::npos ? full : full.substr(colon + 2);
}

}  // namespace engine
