#pragma once

#include <string>

namespace engine {

// Per-user folders of the XDG base directory layout, with the usual fallbacks under $HOME.
std::string ConfigHome();  // $XDG_CONFIG_HOME or ~/.config
std::string StateHome();   // $XDG_STATE_HOME or ~/.local/state
std::string CacheHome();   // $XDG_CACHE_HOME or ~/.cache

// True when `name` can be used as a single folder name (a profile name): letters, digits, '-', '_', '.'
// and not "." or "..".
bool IsSafeName(const std::string& name);

}  // namespace engine
