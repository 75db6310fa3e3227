#pragma once
// A real server on a free loopback port with the shared test key and a cheap hash, and a
// protocol-level client that collects what the server sends.
#include <chrono>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "net/client.hpp"
#include "net/message_writer.hpp"
#include "server/server.hpp"
#include "tests/support/temp_dir.hpp"
#include "tests/support/test_key.hpp"

namespace testing_support {

using namespace std::chrono_literals;
using Bytes = std::vector<std::uint8_t>;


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

class TestClient {
 public:
  TestClient();
  ~TestClient();
  bool Connect(std::uint16_t port);
  void Send(std::uint16_t tag, const net::MessageWriter& writer);
  void Send(std::uint16_t tag);
  // The next message the server sent, or nothing after `timeout`.
  std::optional<net::Message> Next(std::chrono::milliseconds timeout = 10s);
  bool WaitDisconnected(std::chrono::milliseconds timeout = 10s);
  net::Client& Raw() { return client_; }

  // Requests as the game sends them.
  void AddUser(const std::string& name, const std::string& password, const std::string& fbId = "notfb",
               std::int64_t cash = 50000, const std::string& displayName = "");
  void Login(const std::string& name, const std::string& password, const std::string& fbId = "notFb");
  void UpdateCash(const std::string& name, std::int64_t cash);

 private:
  net::Client client_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<net::Message> inbox_;
  bool disconnected_ = false;
  net::Signal<const net::MessageReceivedEventArgs&>::Subscription received_;
  net::Signal<const net::DisconnectedEventArgs&>::Subscription closed_;
};

// A client connected to `port` (a failed connect is a test failure).
std::unique_ptr<TestClient> ConnectedClient(std::uint16_t port);

// Expects the next message of `c` to carry `tag` and returns its payload (empty after a failure).
Bytes ExpectNext(TestClient& c, std::uint16_t tag);

}  // namespace testing_support
