#pragma once
#include <asio/awaitable.hpp>
#include <asio/ip/tcp.hpp>
#include <asio/steady_timer.hpp>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "net/frame_deadline.hpp"
#include "net/frame_decoder.hpp"
#include "net/message.hpp"
#include "server/store/account.hpp"

namespace net {
class MessageWriter;
}

namespace server {

class SessionHost;

// One client connection: a reader coroutine that splits frames and hands each message to the
// host (one at a time), a writer coroutine that drains the outbound bytes, and one Stop() path.
// Outbound frames are appended to one buffer while the previous one is being written, so what a
// slow client makes the server hold is what it has not read and little more. Used on the server's
// network thread only.
class Session : public std::enable_shared_from_this<Session> {
 public:
  Session(asio::ip::tcp::socket socket, std::uint16_t id, SessionHost& host);
  ~Session();

  // Sends the id frame and starts reading and writing.
  void Start();
  // Queues one game message; ignored once the session stopped or is about to. A client that lets
  // more than the host's bound pile up is stopped, but only after the current handler is done:
  // a plug-in may send to anyone without its rooms or members changing under it.
  void Send(std::uint16_t tag, std::span<const std::uint8_t> payload = {});
  void Send(std::uint16_t tag, const net::MessageWriter& writer);
  // Closes the connection now; the reason goes to the log. Safe to call more than once.
  void Stop(const std::string& reason);

  // True from the moment a stop is decided, even if it has yet to complete.
  bool Stopped() const { return stopped_ || stopping_; }
  std::uint16_t Id() const { return id_; }
  const std::string& PeerAddress() const { return peer_; }
  // The peer's address without the port ("unknown" when it could not be read).
  const std::string& PeerHost() const { return peerHost_; }
  // An endpoint's address as PeerHost() gives it: IPv4 peers of a dual-stack socket in IPv4 form.
  static std::string HostOf(const asio::ip::tcp::endpoint& endpoint);
  // Outbound bytes not yet taken by the socket, and the bytes held for reading, handling and
  // writing. Buffers grown by a burst are given back once it is through: when QueuedBytes() is 0
  // again, BufferBytes() is small.
  std::size_t QueuedBytes() const { return pending_.size() + writing_.size(); }
  std::size_t BufferBytes() const {
    return pending_.capacity() + writing_.capacity() + decoder_.Capacity() + current_.Capacity();
  }
  // The signed-in account, if any. Changed only by SessionRegistry.
  const std::optional<SignedInAccount>& Account() const { return account_; }
  void SetAccount(std::optional<SignedInAccount> account) { account_ = std::move(account); }

 private:
  asio::awaitable<void> ReadLoop();
  asio::awaitable<void> WriteLoop();
  void Enqueue(std::uint8_t flags, std::uint16_t tag, std::span<const std::uint8_t> payload);
  // Stops the session once the current handler has returned.
  void StopSoon(std::string reason);
  void UpdateFrameDeadline();

  asio::ip::tcp::socket socket_;
  const std::uint16_t id_;
  SessionHost& host_;
  std::string peer_;
  std::string peerHost_;
  net::FrameDeadline frameDeadline_;
  asio::steady_timer writeSignal_;
  net::FrameDecoder decoder_;
  net::Message current_;
  std::vector<std::uint8_t> pending_;  // frames queued since the last write started
  std::vector<std::uint8_t> writing_;  // the frames of the write in flight
  bool stopped_ = false;
  bool stopping_ = false;
  std::optional<SignedInAccount> account_;
};

}  // namespace server
