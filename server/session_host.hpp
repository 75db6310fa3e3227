#pragma once
#include <asio/awaitable.hpp>
#include <chrono>
#include <cstddef>
#include <string>

#include "net/message.hpp"

namespace server {

class Log;
class Session;

// What a session needs from the server that runs it.
class SessionHost {
 public:
  virtual ~SessionHost() = default;
  virtual asio::awaitable<void> OnMessage(Session& session, const net::Message& message) = 0;
  // Handles the message at once when that needs no waiting and says true; false sends it to
  // OnMessage(). Tried first for every message.
  virtual bool OnMessageNow(Session& /*session*/, const net::Message& /*message*/) { return false; }
  // Called once, from Session::Stop().
  virtual void OnStopped(Session& session, const std::string& reason) = 0;
  virtual Log& SessionLog() = 0;
  virtual std::chrono::milliseconds FrameTimeout() const = 0;
  // Bytes a client may leave unread before it is dropped.
  virtual std::size_t MaxOutboundBytes() const = 0;
};

}  // namespace server
