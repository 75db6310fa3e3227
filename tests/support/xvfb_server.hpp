#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace render_test {

// An Xvfb of our own on a free display (Xvfb picks it and tells us through -displayfd), stopped
// when this object goes.
class XvfbServer {
 public:
  XvfbServer() = default;
  ~XvfbServer();
  XvfbServer(const XvfbServer&) = delete;
  XvfbServer& operator=(const XvfbServer&) = delete;

  // Starts it; false with a reason when Xvfb is not installed or does not come up.
  bool Start(std::string* why);
  // ":N" once started.
  const std::string& display() const { return display_; }
  static bool Installed();

 private:
  pid_t pid_ = -1;
  std::string display_;
};

struct RunResult {
  int exitCode = -1;  // -1: killed after the time limit
  std::string output;
};

// Runs a program with extra environment variables (NAME=value; a bare NAME is removed) and a time limit, capturing its
// standard output and error together.
RunResult RunProgram(const std::vector<std::string>& argv, const std::vector<std::string>& env, int timeoutSeconds);

}  // namespace render_test
