/*
 * Works out per-user folders from the environment and checks names meant to become a single path
 * component.
 */
#include "engine/platform/paths.hpp"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

namespace engine {

namespace {

std::string Home() {
  // An empty HOME counts as unset, so the password database is asked next, and /tmp is the last
  // resort.
  if (const char* h = std::getenv("HOME"); h && *h) return h;
  if (passwd* pw = getpwuid(getuid())) return pw->pw_dir;
  return "/tmp";
}

std::string FromEnv(const char* var, const char* fallback) {
  const char* v = std::getenv(var);
  if (v && *v == '/') return v;  // relative values are ignored, as the layout says
  // The fallback brings its own leading slash: /home/u and "/.cache" give /home/u/.cache.
  return Home() + fallback;
}

}  // namespace

std::string ConfigHome() { return FromEnv("XDG_CONFIG_HOME", "/.config"); }
std::string StateHome() { return FromEnv("XDG_STATE_HOME", "/.local/state"); }
std::string CacheHome() { return FromEnv("XDG_CACHE_HOME", "/.cache"); }

bool IsSafeName(const std::string& name) {
  // "." and ".." need their own test, since '.' passes the character check below.
  if (name.empty() || name == "." || name == ".." || name.size() > 64) return false;
  for (char c : name) {
    bool ok =
        (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' || c == '.';
    if (!ok) return false;
  }
  return true;
}

}  // namespace engine
