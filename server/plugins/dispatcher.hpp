#pragma once
#include <array>
#include <asio/awaitable.hpp>
#include <memory>

#include "server/plugins/plugin.hpp"

namespace server {

class Log;

// Routes each message to the plug-in of its tag range (tag / 256) and forwards session events
// to every plug-in. A tag without a plug-in is logged and dropped.
class Dispatcher {
 public:
  explicit Dispatcher(Log& log) : log_(log) {}

  // One plug-in per number; registering a second one for a number is a programming error.
  void Register(std::unique_ptr<Plugin> plugin);
  Plugin* Find(std::uint8_t number) const { return plugins_[number].get(); }

  asio::awaitable<void> Dispatch(Session& session, const net::Message& message);
  // The same at once, for the plug-ins that handle the message without waiting; false when it must
  // go through Dispatch().
  bool DispatchNow(Session& session, const net::Message& message);

  void NotifySignedIn(Session& session);
  void NotifySignedOut(Session& session, const SignedInAccount& account);
  void NotifyClosed(Session& session);

 private:
  Plugin* PluginFor(Session& session, const net::Message& message);
  void NoteFailure(const Plugin& plugin, Session& session, const net::Message& message);

  Log& log_;
  std::array<std::unique_ptr<Plugin>, 256> plugins_;
};

}  // namespace server
