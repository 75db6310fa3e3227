#pragma once
#include <chrono>
#include <cstdint>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>

#include "net/cache_settings.hpp"
#include "net/client_events.hpp"
#include "net/message.hpp"
#include "net/message_writer.hpp"
#include "net/object_pool.hpp"
#include "net/signal.hpp"

namespace net {

struct ClientOptions {
  // Upper bound for the TCP connect plus the server's id frame.
  std::chrono::milliseconds ConnectTimeout{10000};
  // A frame that has started arriving must be complete within this time.
  std::chrono::milliseconds FrameTimeout{10000};
  // Receives the client's own log lines (protocol errors, dropped sends). Called on any thread.
  std::function<void(std::string_view)> Log;
};

// The game's connection to the server. Connect() blocks until the server has sent this
// connection's id (or the attempt failed); sending is thread-safe, reliable and ordered; received
// messages and the disconnect are raised on the client's own network thread.
//
// Do not destroy the client from one of its own event handlers.
class Client {
 public:
  explicit Client(const CacheSettings& cache = {}, ClientOptions options = {});
  ~Client();
  Client(const Client&) = delete;
  Client& operator=(const Client&) = delete;

  // Connects to `address` (an IP address or host name) on `port` with the given family. Closes a
  // connection that is still open first. Returns whether the server's id arrived.
  bool Connect(const std::string& address, std::uint16_t port, AddressFamily family);
  // Starts the same attempt without waiting: the future turns true once the server's id arrived,
  // false when the attempt failed (LastError() says why). Disconnect() or destroying the client
  // ends an attempt under way, and the future turns false.
  std::future<bool> BeginConnect(const std::string& address, std::uint16_t port, AddressFamily family);
  // Closes the connection; raises Disconnected (local) if it was connected. Waits for the raise.
  void Disconnect();

  bool Connected() const;
  // The id the server gave this connection; 0 before the first connect.
  std::uint16_t ID() const;
  // Why the last Connect() failed or the connection ended.
  std::error_code LastError() const;

  // Queues one message for sending. Returns false (and sends nothing) when not connected. Throws
  // std::length_error for a payload larger than a frame can carry.
  bool SendMessage(const Message& message, SendMode mode = SendMode::Reliable);

  // Pooled objects; they return to this client's caches when released.
  Pooled<MessageWriter> CreateWriter();
  Pooled<Message> CreateMessage(std::uint16_t tag, const MessageWriter& writer);
  Pooled<Message> CreateMessage(std::uint16_t tag);
  Pooled<MessageReader> GetReader(const Message& message);

  Signal<const MessageReceivedEventArgs&> MessageReceived;
  Signal<const DisconnectedEventArgs&> Disconnected;

  const CacheSettings& Cache() const;

 private:
  class Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace net
