// gallopra-server: the game server. See `gallopra-server --help`.
#include <malloc.h>

#include <csignal>
#include <cstdio>
#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "server/server.hpp"
#include "server/server_settings.hpp"

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  auto command = server::CommandLine::Parse(args);
  switch (command.action) {
    case server::CommandLine::Action::Help: std::cout << server::CommandLine::Usage(); return 0;
    case server::CommandLine::Action::Version:
      std::cout << "gallopra-server " << server::CommandLine::Version() << "\n";
      return 0;
    case server::CommandLine::Action::Error: std::cerr << "gallopra-server: " << command.error << "\n"; return 2;
    case server::CommandLine::Action::Run: break;
  }

  // Block the stop signals in every thread; this one waits for them below.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
  std::signal(SIGPIPE, SIG_IGN);
#ifdef __GLIBC__
  // Outbound and frame buffers of slow clients come and go in large pieces: a fixed threshold keeps
  // them in their own mappings, returned when freed, instead of letting glibc raise it and keep
  // what they used in the heap after the clients are gone.
  mallopt(M_MMAP_THRESHOLD, 64 * 1024);
#endif

  try {
    server::Server server(command.settings);
    server.Start();
    int signal = 0;
    sigwait(&stopSignals, &signal);
    server.GetLog().Info(std::string("Received ") + (signal == SIGINT ? "SIGINT" : "SIGTERM") + ", stopping");
    server.Stop();
  } catch (const std::exception& e) {
    std::cerr << "gallopra-server: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
