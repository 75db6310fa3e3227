#pragma once
#include <asio/awaitable.hpp>
#include <cstdint>
#include <span>
#include <string_view>

#include "net/message.hpp"
#include "server/store/account.hpp"

namespace server {

class Session;

// A server plug-in: the handler of one tag range (tag / 256 == Number()), e.g. login 0-255,
// friends 256-511, rooms 512-767, racing 768-1023.
//
// Adding one:
//   1. class RoomPlugin : public Plugin { ... } in server/room_plugin.hpp/.cpp; take what it needs
//      (ServerContext: log, database, workers, sessions, settings) in its constructor.
//   2. List the tags it takes from clients in HandledTags(); the dispatcher drops every other tag
//      of its range before Handle() sees it, and the identity table of the server's tests
//      (tests/integration/identity_table_test.cpp) needs a row for each listed tag saying who may
//      send it and whose data it may touch.
//   3. Register it in Server::RegisterPlugins() (server.cpp) with one line:
//        dispatcher_.Register(std::make_unique<RoomPlugin>(context_));
//      (tests and tools may also call Server::AddPlugin before Start).
//
// Rules:
//   - Every method runs on the server's one network thread, so plug-in state needs no locks and
//     sessions may be used directly. Never block that thread: run slow work with
//     `co_await context.workers.Run(...)` (CPU) or `co_await context.database.Run(...)` (the store).
//   - A session's messages are handled one at a time, in order: the next message of that session
//     waits until Handle() has finished, so replies keep the order of requests.
//   - The player's identity is Session::Account(), never a name or id inside a payload.
//   - A malformed payload may simply let net::ReadError escape: the dispatcher logs it and drops
//     the message. Reply with a failure code first where the client expects one.
//   - Do not keep a Session& past the call; keep session->weak_from_this() or the session id.
//   - Session::Send() may stop a session whose client does not read (its queue is full); check
//     Stopped() after awaiting anything before relying on the session.
class Plugin {
 public:
  virtual ~Plugin() = default;

  virtual std::uint8_t Number() const = 0;
  virtual std::string_view Name() const = 0;
  // The tags of this plug-in's range that clients may send it; the dispatcher hands Handle() no
  // other. The span stays valid as long as the plug-in.
  virtual std::span<const std::uint16_t> HandledTags() const = 0;
  // Handles one message of one of the HandledTags().
  virtual asio::awaitable<void> Handle(Session& session, const net::Message& message) = 0;
  // Handles a message that needs no waiting at once and says true; false leaves it to Handle().
  // The network thread's fast path: a message handled here costs no coroutine frame, so a
  // plug-in whose messages never wait (relays above all) handles them here.
  virtual bool HandleNow(Session& /*session*/, const net::Message& /*message*/) { return false; }

  // A session signed in to an account (after LoginSuccess was queued).
  virtual void OnSignedIn(Session& /*session*/) {}
  // A session is about to lose its account: sign-out, a sign-in to another account, or the
  // connection ending. `account` is the one being left.
  virtual void OnSignedOut(Session& /*session*/, const SignedInAccount& /*account*/) {}
  // The connection has ended (after OnSignedOut if it was signed in).
  virtual void OnSessionClosed(Session& /*session*/) {}

  // Whether the dispatcher may hex-dump this plug-in's payloads into the log when they are
  // malformed. Plug-ins whose payloads carry credentials say no.
  virtual bool MayLogPayload() const { return true; }
};

}  // namespace server
