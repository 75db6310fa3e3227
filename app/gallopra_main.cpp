// The game client: parses the command line, makes the client world, registers the scenes and runs
// the frame loop until the game quits (or the requested number of frames has run).
#include <cstdio>
#include <string>

#include "app/client_app.hpp"
#include "app/options.hpp"

int main(int argc, char** argv) {
  app::Options options;
  if (auto err = app::ParseOptions(argc, argv, options)) {
    std::fprintf(stderr, "gallopra: %s\n", err->c_str());
    return 2;
  }
  if (options.help) {
    std::fputs(app::UsageText().c_str(), stdout);
    return 0;
  }
  if (options.version) {
    std::printf("gallopra %s\n", app::Version());
    return 0;
  }
  return app::RunClient(options);
}
