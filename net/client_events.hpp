#pragma once
#include <memory>
#include <string>
#include <system_error>

#include "net/message.hpp"

namespace net {

// Every message is delivered reliably and in order over TCP; Unreliable is accepted for callers
// that name it and is delivered the same way.
enum class SendMode { Reliable, Unreliable };

enum class AddressFamily { IPv4, IPv6 };

struct MessageReceivedEventArgs {
  // Shared so a handler can keep the message past the raise (e.g. to hand it to another thread);
  // it goes back to the client's pool when the last holder lets go.
  std::shared_ptr<const Message> message;
  SendMode sendMode = SendMode::Reliable;

  const Message& GetMessage() const { return *message; }
  std::uint16_t Tag() const { return message->Tag(); }
};

struct DisconnectedEventArgs {
  // True when this side closed the connection (Disconnect() or destruction of the client).
  bool LocalDisconnect = false;
  // Why the connection ended; empty for a local disconnect.
  std::error_code Error;
  // Protocol reason when this side dropped a misbehaving peer, e.g. an oversized frame.
  std::string Reason;

  std::string ErrorText() const { return Reason.empty() ? Error.message() : Reason; }
};

}  // namespace net
