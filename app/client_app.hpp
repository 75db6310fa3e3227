#pragma once

#include "app/options.hpp"

namespace engine {
class World;
struct WorldOptions;
}  // namespace engine

namespace app {

const char* Version();

// Where this profile keeps its settings and log (the command line may override both).
std::string SettingsFolderFor(const Options& options);
std::string LogFileFor(const Options& options);

// Runs the client as the options say; returns the process exit code.
int RunClient(const Options& options);

}  // namespace app
