/*
 * Accepts one client at a time on a loopback port, sends it an id frame and queues the game
 * messages it sends. A background thread does the accepting and reading, while the test's thread
 * sends, waits and drops the client. They share client_ and received_ under mutex_, with cv_
 * signalling changes; client_ is the connected descriptor, or -1 when there is none.
 */
#include "tests/support/loopback_server.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "net/frame_decoder.hpp"
#include "net/framing.hpp"

namespace gametest {

LoopbackServer::LoopbackServer(uint16_t clientId, bool ipv6) : clientId_(clientId) {
  if (ipv6) {
    listen_ = ::socket(AF_INET6, SOCK_STREAM, 0);
    sockaddr_in6 addr{};
    addr.sin6_family = AF_INET6;
    addr.sin6_addr = in6addr_loopback;
    // The address leaves the port at zero, so the system picks a free one, which getsockname reads
    // back. ok_ records whether the bind worked, which it does not where IPv6 loopback is
    // unavailable.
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

LoopbackServer::~LoopbackServer() {
  // The flag is set first, then the two shutdowns wake the thread from accept or recv. The
  // listening descriptor is closed only after the join, so the thread never uses a closed one.
  stopping_ = true;
  ::shutdown(listen_, SHUT_RDWR);
  DropClient();
  thread_.join();
  ::close(listen_);
}

std::optional<net::Message> LoopbackServer::WaitForMessage(std::chrono::milliseconds timeout) {
  std::unique_lock lock(mutex_);
  if (!cv_.wait_for(lock, timeout, [&] { return !received_.empty(); })) return std::nullopt;
  net::Message m = std::move(received_.front());
  received_.pop_front();
  return m;
}

bool LoopbackServer::WaitForClient(std::chrono::milliseconds timeout) {
  std::unique_lock lock(mutex_);
  return cv_.wait_for(lock, timeout, [&] { return client_ >= 0; });
}

// Also true at once when no client has connected yet, so call WaitForClient first.
bool LoopbackServer::WaitForDisconnect(std::chrono::milliseconds timeout) {
  std::unique_lock lock(mutex_);
  return cv_.wait_for(lock, timeout, [&] { return client_ < 0; });
}

// Does nothing without a client. Holding the lock while writing keeps frames whole and keeps Run
// from closing the descriptor meanwhile.
void LoopbackServer::Send(uint16_t tag, std::span<const uint8_t> payload) {
  std::vector<uint8_t> frame;
  net::Framing::Append(frame, net::Framing::GameMessage, tag, payload);
  std::lock_guard lock(mutex_);
  if (client_ >= 0) WriteAll(client_, frame);
}

// Only shuts the connection down; Run's thread then sees the read end, clears client_ and closes
// the descriptor.
void LoopbackServer::DropClient() {
  std::lock_guard lock(mutex_);
  if (client_ >= 0) ::shutdown(client_, SHUT_RDWR);
}

// Binds a free port and releases it without ever listening, so a connection to it should be
// refused.
uint16_t LoopbackServer::ClosedPort() {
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

void LoopbackServer::WriteAll(int fd, const std::vector<uint8_t>& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    // A send may take only part of the bytes, hence the loop. MSG_NOSIGNAL turns a departed client
    // into an error instead of a SIGPIPE that would end the process.
    ssize_t n = ::send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
    if (n <= 0) return;
    done += static_cast<size_t>(n);
  }
}

void LoopbackServer::Run() {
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
      // Cleared before the close, so that Send and DropClient cannot reach a descriptor number the
      // system may reuse.
      std::lock_guard lock(mutex_);
      client_ = -1;
    }
    cv_.notify_all();
    ::close(fd);
  }
}

void LoopbackServer::ReadFrom(int fd) {
  net::FrameDecoder decoder;
  for (;;) {
    auto space = decoder.WritableSpace();
    ssize_t n = ::recv(fd, space.data(), space.size(), 0);
    if (n <= 0) return;
    decoder.Commit(static_cast<size_t>(n));
    net::FrameDecoder::Frame frame;
    net::FrameDecoder::Status status;
    // One read may complete several frames or none, so the decoder is drained before the next
    // recv.
    while ((status = decoder.Next(frame)) == net::FrameDecoder::Status::Frame) {
      if (frame.flags != net::Framing::GameMessage) continue;
      std::lock_guard lock(mutex_);
      received_.emplace_back(frame.tag, std::vector<uint8_t>(frame.payload.begin(), frame.payload.end()));
      cv_.notify_all();
    }
    if (status == net::FrameDecoder::Status::Error) return;
  }
}

}  // namespace gametest
