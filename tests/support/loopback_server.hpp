#pragma once
// A one-connection stand-in for the game server on a free loopback port: it sends the id frame on
// accept, records every game message the client sends and can send messages back or drop the
// client. Enough to drive the client side without the real server.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <span>
#include <thread>
#include <vector>

#include "net/message.hpp"

namespace gametest {

class LoopbackServer {
 public:
  // On 127.0.0.1, or on ::1 with `ipv6` (where ok() tells whether the machine has IPv6 loopback).
  explicit LoopbackServer(uint16_t clientId = 7, bool ipv6 = false);
  ~LoopbackServer();

  bool ok() const { return ok_; }
  uint16_t port() const { return port_; }

  // The next message the client sent, or nothing after `timeout`.
  std::optional<net::Message> WaitForMessage(std::chrono::milliseconds timeout = std::chrono::seconds(5));
  bool WaitForClient(std::chrono::milliseconds timeout = std::chrono::seconds(5));
  // Waits until the client's connection has ended.
  bool WaitForDisconnect(std::chrono::milliseconds timeout = std::chrono::seconds(5));
  int Accepted() const { return accepted_; }

  void Send(uint16_t tag, std::span<const uint8_t> payload = {});
  // Closes the connection from the server's side.
  void DropClient();

  // A port on which nothing listens (bound, then released).
  static uint16_t ClosedPort();

 private:
  static void WriteAll(int fd, const std::vector<uint8_t>& bytes);
  void Run();
  void ReadFrom(int fd);

  uint16_t clientId_;
  int listen_ = -1;
  uint16_t port_ = 0;
  bool ok_ = false;
  std::atomic<bool> stopping_{false};
  std::atomic<int> accepted_{0};
  std::mutex mutex_;
  std::condition_variable cv_;
  int client_ = -1;
  std::deque<net::Message> received_;
  std::thread thread_;
};

}  // namespace gametest
