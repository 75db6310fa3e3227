#pragma once
// One connection of the crash driver to gallopra-server, spoken as the game speaks it: requests
// go out as the game builds them, and each call waits for its answer, passing over what the
// server pushes meanwhile (friend notices, room lists). A call gives nothing once the connection
// is gone (the server was killed) or after the time-out.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <initializer_list>
#include <mutex>
#include <optional>
#include <string>

#include "crypto/rsa.hpp"
#include "net/client.hpp"

namespace crash {

class DriverClient {
 public:
  // `keyXml`: the server's public key, which passwords are encrypted with.
  explicit DriverClient(std::string keyXml);
  ~DriverClient();
  DriverClient(const DriverClient&) = delete;
  DriverClient& operator=(const DriverClient&) = delete;

  bool Connect(std::uint16_t port);
  std::uint16_t Id() { return client_.ID(); }
  bool Send(std::uint16_t tag, const net::MessageWriter& writer);
  bool Send(std::uint16_t tag);
  // The next message with one of `tags`; others are dropped. Nothing when the connection ended
  // (Gone() then says so) or after `timeout`.
  std::optional<net::Message> Await(std::initializer_list<std::uint16_t> tags,
                                    std::chrono::milliseconds timeout = std::chrono::seconds(20));
  bool Gone();

  // Requests as the game builds them.
  bool AddUser(const std::string& name, const std::string& password);
  bool Login(const std::string& name, const std::string& password);

 private:
  std::string keyXml_;
  net::Client client_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<net::Message> inbox_;
  bool gone_ = false;
  net::Signal<const net::MessageReceivedEventArgs&>::Subscription received_;
  net::Signal<const net::DisconnectedEventArgs&>::Subscription closed_;
};

}  // namespace crash
