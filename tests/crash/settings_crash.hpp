#pragma once
// The client's settings under SIGKILL: a child process saves one profile's settings in a loop
// (every save a new generation in each key, the saved password included) and reports each
// generation once Save has returned; it is killed at a random moment, and the profile is then read
// as the client reads it. After every kill both files must read whole, hold one generation
// throughout, and be no older than the last save that returned.
#include <cstdint>
#include <string>
#include <vector>

namespace crash {

struct SettingsCrash {
  struct Result {
    int kills = 0;
    std::int64_t saves = 0;             // saves that returned before a kill
    std::vector<std::string> problems;  // one line per torn, mixed or lost read
  };
  // `folder` is the profile folder (created when missing).
  static Result Run(const std::string& folder, int kills);
};

}  // namespace crash
