#pragma once
#include <asio/awaitable.hpp>
#include <asio/ip/tcp.hpp>
#include <asio/steady_timer.hpp>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "net/frame_deadline.hpp"
#include "net/frame_decoder.hpp"
#include "net/message.hpp"
#include "server/account.hpp"

namespace net {
class MessageWriter;
}

namespace server {

class SessionHost;

// One client connection: a reader coroutine that splits frames and hands each message to the
// host (one at a time), a writer coroutine that drains the outbound queue, and one Stop() path.
// Used on the server's network thread only.
class Session : public std::enable_shared_from_this<Session> {
 public:
  Session(asio::ip::tcp::socket socket, std::uint16_t id, SessionHost& host);
  ~Session();

  // Sends the id frame and starts reading and writing.
  void Start();
  // Queues one game message; ignored once the session stopped.
  void Send(std::uint16_t tag, std::span<const std::uint8_t> payload = {});
  void Send(std::uint16_t tag, const net::MessageWriter& writer);
  // Closes the connection; the reason goes to the log. Safe to call more than once.
  void Stop(const std::string& reason);

  bool Stopped() const { return stopped_; }
  std::uint16_t Id() const { return id_; }
  const std::string& PeerAddress() const { return peer_; }
  // The signed-in account, if any. Changed only by SessionRegistry.
  const std::optional<SignedInAccount>& Account() const { return account_; }
  void SetAccount(std::optional<SignedInAccount> account) { account_ = std::move(account); }

 private:
  asio::awaitable<void> ReadLoop();
  asio::awaitable<void> WriteLoop();
  void Enqueue(std::uint8_t flags, std::uint16_t tag, std::span<const std::uint8_t> payload);
  void UpdateFrameDeadline();

  asio::ip::tcp::socket socket_;
  const std::uint16_t id_;
  SessionHost& host_;
  std::string peer_;
  net::FrameDeadline frameDeadline_;
  asio::steady_timer writeSignal_;
  net::FrameDecoder decoder_;
  net::Message current_;
  std::deque<std::vector<std::uint8_t>> outbound_;
  std::size_t outboundBytes_ = 0;
  bool stopped_ = false;
  std::optional<SignedInAccount> account_;
};

}  // namespace server
