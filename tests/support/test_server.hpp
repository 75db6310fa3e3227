#pragma once
// A real server on a free loopback port with the shared test key, a cheap password hash and its log
// kept for the test, in a data folder of its own.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "server/server.hpp"
#include "tests/support/temp_dir.hpp"
#include "tests/support/test_key.hpp"

namespace testing_support {

// A fresh data folder holding the test key (mode 0600), removed with the object.
class DataDir {
 public:
  explicit DataDir(const std::string& name);
  const std::filesystem::path& Path() const { return dir_.Path(); }

 private:
  test_support::TempDir dir_;
};

class TestServer {
 public:
  explicit TestServer(const std::filesystem::path& dataDir, std::function<void(server::ServerSettings&)> tweak = {});
  ~TestServer();
  void Start();
  void Stop();
  std::uint16_t Port() const { return server_->Port(); }
  // The web services' port and address (when the settings ask for them).
  std::uint16_t HttpPort() const { return *server_->HttpPort(); }
  std::string WebUrl() const { return "http://127.0.0.1:" + std::to_string(HttpPort()) + "/"; }
  server::Server& Get() { return *server_; }
  std::vector<std::string> LogLines();
  bool LogContains(const std::string& text);

 private:
  server::ServerSettings settings_;
  std::unique_ptr<server::Server> server_;
  std::mutex mutex_;
  std::vector<std::string> lines_;
};

}  // namespace testing_support
