/*
 * Runs a server inside the test process and captures its log. The constructor fixes the settings,
 * Start builds the server from them and Stop destroys it, so Port, HttpPort and Get are valid only
 * in between. Captured lines remain readable after Stop.
 */
#include "tests/support/test_server.hpp"

#include <cstdlib>

#include "server/server_keys.hpp"

namespace testing_support {

namespace fs = std::filesystem;

DataDir::DataDir(const std::string& name) : dir_("it-" + name) {
  server::ServerKeys::WriteFileAtomically(Path() / "server_key.pem", TestKeyPem(), 0600);
}

TestServer::TestServer(const fs::path& dataDir, std::function<void(server::ServerSettings&)> tweak) {
  settings_.dataDir = dataDir;
  settings_.bindAddress = "127.0.0.1";
  settings_.port = 0;
  settings_.hashIterations = 1000;
  settings_.workers = 2;
  settings_.logToStderr = std::getenv("GALLOPRA_TEST_SERVER_LOG") != nullptr;
  settings_.logLevel = server::Log::Level::Debug;
  // Runs last, so a test can override the defaults above.
  if (tweak) tweak(settings_);
}

// Members are destroyed in reverse order, lines_ and mutex_ before server_, so the server must
// stop while its log sink can still use them.
TestServer::~TestServer() { Stop(); }

void TestServer::Start() {
  server_ = std::make_unique<server::Server>(settings_);
  // Set before Start so that lines logged during startup are kept too.
  server_->GetLog().SetSink([this](server::Log::Level, std::string_view line) {
    std::lock_guard lock(mutex_);
    lines_.emplace_back(line);
  });
  server_->Start();
}

void TestServer::Stop() {
  if (!server_) return;
  server_->Stop();
  server_.reset();
}

std::vector<std::string> TestServer::LogLines() {
  std::lock_guard lock(mutex_);
  return lines_;
}

bool TestServer::LogContains(const std::string& text) {
  std::lock_guard lock(mutex_);
  for (const auto& l : lines_) {
    if (l.find(text) != std::string::npos) return true;
  }
  return false;
}

}  // namespace testing_support
