/*
 * Finds the plug-in for an incoming message by its tag and keeps the standard exceptions a handler
 * throws from reaching the caller. Dispatch and DispatchNow share one lookup, which drops a
 * message before a handler sees it if its tag is not in the plug-in's own list, and one way of
 * logging failures. Session events go to the registered plug-ins in the order of their numbers.
 */
#include "server/plugins/dispatcher.hpp"

#include <stdexcept>

#include "net/read_error.hpp"
#include "net/tags.hpp"
#include "server/log.hpp"
#include "server/session.hpp"

namespace server {
namespace {

// Shows at most the first 48 bytes and marks a cut with " ..."; the bytes 0x0A and 0xFF give "0a
// ff".
std::string HexDump(std::span<const std::uint8_t> bytes) {
  static const char* hex = "0123456789abcdef";
  std::string out;
  const std::size_t n = std::min<std::size_t>(bytes.size(), 48);
  for (std::size_t i = 0; i < n; ++i) {
    if (i) out += ' ';
    out += hex[bytes[i] >> 4];
    out += hex[bytes[i] & 0xF];
  }
  if (bytes.size() > n) out += " ...";
  return out;
}

}  // namespace

void Dispatcher::Register(std::unique_ptr<Plugin> plugin) {
  if (!plugin) throw std::invalid_argument("Dispatcher::Register: no plug-in given");
  auto& slot = plugins_[plugin->Number()];
  if (slot) {
    throw std::logic_error("Dispatcher::Register: plug-in number " + std::to_string(plugin->Number()) +
                           " already belongs to " + std::string(slot->Name()));
  }
  slot = std::move(plugin);
}

Plugin* Dispatcher::PluginFor(Session& session, const net::Message& message) {
  // With 256 tags to a plug-in, tag 1027 falls to slot 4.
  Plugin* plugin = plugins_[message.Tag() / net::Tags::TagsPerPlugin].get();
  if (!plugin) {
    log_.Limited(session.Id(), Log::Level::Debug,
                 "client " + std::to_string(session.Id()) + " sent tag " + std::to_string(message.Tag()) +
                     ", which no plug-in handles; dropped");
    return nullptr;
  }
  const auto handled = plugin->HandledTags();
  // The range alone does not admit a tag: it can also hold tags that clients do not send, and
  // those stop here.
  if (std::find(handled.begin(), handled.end(), message.Tag()) == handled.end()) {
    log_.Limited(session.Id(), Log::Level::Debug,
                 "client " + std::to_string(session.Id()) + " sent " + std::string(plugin->Name()) + " tag " +
                     std::to_string(message.Tag()) + ", which clients do not send; dropped");
    return nullptr;
  }
  return plugin;
}

// Called from a catch block: the exception in flight is what the plug-in threw.
void Dispatcher::NoteFailure(const Plugin& plugin, Session& session, const net::Message& message) {
  try {
    // Rethrown to sort it by type: an unreadable payload is the client's doing and is logged per
    // session as a warning, anything else is a failure of the plug-in and logged as an error.
    throw;
  } catch (const net::ReadError& e) {
    std::string line = "malformed " + std::string(plugin.Name()) + " message (tag " + std::to_string(message.Tag()) +
                       ", " + std::to_string(message.DataLength()) + " bytes) from client " +
                       std::to_string(session.Id()) + ": " + e.what();
    if (plugin.MayLogPayload()) line += " [" + HexDump(message.Payload()) + "]";
    log_.Limited(session.Id(), Log::Level::Warning, line);
  } catch (const std::exception& e) {
    log_.Error("the " + std::string(plugin.Name()) + " plug-in failed on tag " + std::to_string(message.Tag()) +
               " from client " + std::to_string(session.Id()) + ": " + e.what());
  }
}

asio::awaitable<void> Dispatcher::Dispatch(Session& session, const net::Message& message) {
  Plugin* plugin = PluginFor(session, message);
  if (!plugin) co_return;
  try {
    co_await plugin->Handle(session, message);
  } catch (const std::exception&) {
    NoteFailure(*plugin, session, message);
  }
}

bool Dispatcher::DispatchNow(Session& session, const net::Message& message) {
  Plugin* plugin = PluginFor(session, message);
  if (!plugin) return true;
  try {
    return plugin->HandleNow(session, message);
  } catch (const std::exception&) {
    NoteFailure(*plugin, session, message);
    // The message counts as dealt with even after a failure; false would send it through
    // Dispatch() and run a handler on it a second time.
    return true;
  }
}

void Dispatcher::NotifySignedIn(Session& session) {
  for (auto& p : plugins_) {
    if (p) p->OnSignedIn(session);
  }
}

void Dispatcher::NotifySignedOut(Session& session, const SignedInAccount& account) {
  for (auto& p : plugins_) {
    if (p) p->OnSignedOut(session, account);
  }
}

void Dispatcher::NotifyClosed(Session& session) {
  for (auto& p : plugins_) {
    if (p) p->OnSessionClosed(session);
  }
  // Comes after the plug-ins, which may still log under this session's id while they handle the
  // close.
  log_.Forget(session.Id());
}

}  // namespace server
