#pragma once
#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/temp_dir.hpp"

namespace bench {

// The game server as a child process with a fresh data folder holding the shared test key, on a
// loopback port, found from its log line. `environment` entries ("NAME=value") are added to the
// child's environment.
class ServerProcess {
 public:
  ServerProcess(const std::string& binary, const std::vector<std::string>& extra,
                const std::vector<std::string>& environment = {});
  ~ServerProcess();
  ServerProcess(const ServerProcess&) = delete;
  ServerProcess& operator=(const ServerProcess&) = delete;

  std::uint16_t Port() const { return port_; }
  pid_t Pid() const { return pid_; }
  const std::string& KeyXml() const { return keyXml_; }
  const std::filesystem::path& Folder() const { return dir_; }
  std::string Log() const;
  // Resident memory in KiB.
  long RssKiB() const;
  // Waits until the resident size has not changed by more than 1% for 300 ms (at most 5 s).
  long SettledRssKiB() const;

 private:
  test_support::TempDir temp_{"load"};
  const std::filesystem::path& dir_ = temp_.Path();
  pid_t pid_ = -1;
  std::uint16_t port_ = 0;
  std::string keyXml_;
};

std::string ReadFile(const std::filesystem::path& p);

}  // namespace bench
