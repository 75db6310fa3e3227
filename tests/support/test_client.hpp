#pragma once
// A protocol-level client of the test server: it collects what the server sends and sends the
// requests the game sends.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "net/client.hpp"
#include "net/message_writer.hpp"
#include "tests/support/test_key.hpp"

namespace testing_support {

using namespace std::chrono_literals;
using Bytes = std::vector<std::uint8_t>;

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
