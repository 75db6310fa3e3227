#pragma once
// A one-connection stand-in for the game server on a free loopback port: it sends the id frame on
// accept, records every game message the client sends and can send messages back or drop the
// client. Enough to drive the client side without the real server.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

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

#include "net/frame_decoder.hpp"
#include "net/framing.hpp"
#include "net/message.hpp"

namespace gametest {

class LoopbackServer {
 public:
  // On 127.0.0.1, or on ::1 with `ipv6` (where ok() tells whether the machine has IPv6 loopback).
  explicit LoopbackServer(uint16_t clientId = 7, bool ipv6 = false) : clientId_(clientId) {
    if (ipv6) {
      listen_ = ::socket(AF_INET6, SOCK_STREAM, 0);
      sockaddr_in6 addr{};
      addr.sin6_family = AF_INET6;
      addr.sin6_addr = in6addr_loopback;
      ok_ = ::bind(listen_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
      socklen_t len = sizeof addr;
      ::getsockname(listen_, reinterpret_cast<sockaddr*>(&addr), &len);
      port_ = ntohs(addr.sin6_port);
    } else {
      listen_ = ::socket(AF_INET, SOCK_STREAM, 0);
      sockaddr_in addr{};
      addr.sin_family = AF_INET;
      addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      addr.sin_port = 0;
      ok_ = ::bind(listen_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
      socklen_t len = sizeof addr;
      ::getsockname(listen_, reinterpret_cast<sockaddr*>(&addr), &len);
      port_ = ntohs(addr.sin_port);
    }
    ::listen(listen_, 4);
    thread_ = std::thread([this] { Run(); });
  }

  bool ok() const { return ok_; }

  ~LoopbackServer() {
    stopping_ = true;
    ::shutdown(listen_, SHUT_RDWR);
    DropClient();
    thread_.join();
    ::close(listen_);
  }

  uint16_t port() const { return port_; }

  // The next message the client sent, or nothing after `timeout`.
  std::optional<net::Message> WaitForMessage(std::chrono::milliseconds timeout = std::chrono::seconds(5)) {
    std::unique_lock lock(mutex_);
    if (!cv_.wait_for(lock, timeout, [&] { return !received_.empty(); })) return std::nullopt;
    net::Message m = std::move(received_.front());
    received_.pop_front();
    return m;
  }

  bool WaitForClient(std::chrono::milliseconds timeout = std::chrono::seconds(5)) {
    std::unique_lock lock(mutex_);
    return cv_.wait_for(lock, timeout, [&] { return client_ >= 0; });
  }

  // Waits until the client's connection has ended.
  bool WaitForDisconnect(std::chrono::milliseconds timeout = std::chrono::seconds(5)) {
    std::unique_lock lock(mutex_);
    return cv_.wait_for(lock, timeout, [&] { return client_ < 0; });
  }

  int Accepted() const { return accepted_; }

  void Send(uint16_t tag, std::span<const uint8_t> payload = {}) {
    std::vector<uint8_t> frame;
    net::Framing::Append(frame, net::Framing::GameMessage, tag, payload);
    std::lock_guard lock(mutex_);
    if (client_ >= 0) WriteAll(client_, frame);
  }

  // Closes the connection from the server's side.
  void DropClient() {
    std::lock_guard lock(mutex_);
    if (client_ >= 0) ::shutdown(client_, SHUT_RDWR);
  }

  // A port on which nothing listens (bound, then released).
  static uint16_t ClosedPort() {
    int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    socklen_t len = sizeof addr;
    ::getsockname(s, reinterpret_cast<sockaddr*>(&addr), &len);
    ::close(s);
    return ntohs(addr.sin_port);
  }

 private:
  static void WriteAll(int fd, const std::vector<uint8_t>& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
      ssize_t n = ::send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
      if (n <= 0) return;
      done += static_cast<size_t>(n);
    }
  }

  void Run() {
    while (!stopping_) {
      int fd = ::accept(listen_, nullptr, nullptr);
      if (fd < 0) return;
      std::vector<uint8_t> idFrame;
      const uint8_t id[2] = {static_cast<uint8_t>(clientId_ >> 8), static_cast<uint8_t>(clientId_)};
      net::Framing::Append(idFrame, net::Framing::Control, net::Framing::ClientIdTag, id);
      {
        // Counted before the id goes out: the client's Connect returns as soon as it has the id.
        std::lock_guard lock(mutex_);
        client_ = fd;
        ++accepted_;
        WriteAll(fd, idFrame);
      }
      cv_.notify_all();
      ReadFrom(fd);
      {
        std::lock_guard lock(mutex_);
        client_ = -1;
      }
      cv_.notify_all();
      ::close(fd);
    }
  }

  void ReadFrom(int fd) {
    net::FrameDecoder decoder;
    for (;;) {
      auto space = decoder.WritableSpace();
      ssize_t n = ::recv(fd, space.data(), space.size(), 0);
      if (n <= 0) return;
      decoder.Commit(static_cast<size_t>(n));
      net::FrameDecoder::Frame frame;
      net::FrameDecoder::Status status;
      while ((status = decoder.Next(frame)) == net::FrameDecoder::Status::Frame) {
        if (frame.flags != net::Framing::GameMessage) continue;
        std::lock_guard lock(mutex_);
        received_.emplace_back(frame.tag, std::vector<uint8_t>(frame.payload.begin(), frame.payload.end()));
        cv_.notify_all();
      }
      if (status == net::FrameDecoder::Status::Error) return;
    }
  }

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
