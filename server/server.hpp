#pragma once
#include <asio/awaitable.hpp>
#include <asio/io_context.hpp>
#include <asio/ip/tcp.hpp>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "crypto/rsa_private_key.hpp"
#include "server/log.hpp"
#include "server/plugins/dispatcher.hpp"
#include "server/presence.hpp"
#include "server/push/push_service.hpp"
#include "server/server_context.hpp"
#include "server/server_settings.hpp"
#include "server/session_host.hpp"
#include "server/session_registry.hpp"
#include "server/store/database.hpp"
#include "server/web/http_service.hpp"
#include "server/web/promotion_feed.hpp"
#include "server/web/social_directory.hpp"
#include "server/worker_pool.hpp"

namespace server {

class LoginPlugin;
class PurseLedger;

// The game server: data folder, key pair, database, the TCP accept loop with one session per
// connection, the plug-ins behind the dispatcher, and the HTTP side services.
//
// Threads: one network thread runs every socket, session and plug-in; a worker pool does RSA and
// password hashing; the database has its own threads (one for the SQLite file, a few with a
// connection each for PostgreSQL); the HTTP service has its own pool.
//
// Tests start it in-process with port 0 and read Port().
class Server : private SessionHost {
 public:
  explicit Server(ServerSettings settings);
  ~Server() override;
  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;

  // An extra plug-in (tests, tools); call before Start().
  void AddPlugin(std::unique_ptr<Plugin> plugin);
  // Prepares the data folder and starts serving. Throws std::runtime_error with a message for
  // the operator (key readable by others, port in use, ...).
  void Start();
  // Closes every connection, finishes queued database writes and stops. Safe to call twice.
  void Stop();

  std::uint16_t Port() const { return port_; }
  std::optional<std::uint16_t> HttpPort() const;
  std::optional<std::uint16_t> PushPort() const;
  ServerContext& Context() { return context_; }
  // The plug-ins, for listing what they handle.
  const Dispatcher& Plugins() const { return dispatcher_; }
  Log& GetLog() { return log_; }
  HttpService& Http() { return http_; }
  const ServerSettings& Settings() const { return settings_; }

 private:
  asio::awaitable<void> OnMessage(Session& session, const net::Message& message) override;
  bool OnMessageNow(Session& session, const net::Message& message) override;
  void OnStopped(Session& session, const std::string& reason) override;
  Log& SessionLog() override { return log_; }
  std::chrono::milliseconds FrameTimeout() const override { return settings_.frameTimeout; }
  std::size_t MaxOutboundBytes() const override { return settings_.maxOutboundBytes; }

  void PrepareDataFolder();
  void RegisterPlugins();
  void Listen();
  void RaiseDescriptorLimit();
  void NoteRefused(const std::string& host, const std::string& why);
  asio::awaitable<void> AcceptLoop();

  const ServerSettings settings_;
  Log log_;
  asio::io_context io_;
  std::optional<asio::executor_work_guard<asio::io_context::executor_type>> work_;
  std::thread ioThread_;
  asio::ip::tcp::acceptor acceptor_;
  WorkerPool workers_;
  Database database_;
  // The purses the plug-ins vouch for; it outlives them and their last writes.
  std::unique_ptr<PurseLedger> ledger_;
  Dispatcher dispatcher_;
  SessionRegistry sessions_;
  Presence presence_;
  HttpService http_;
  std::unique_ptr<SocialDirectory> social_;   // served with the HTTP side services
  std::unique_ptr<PromotionFeed> promotion_;  // the cross-promotion feed and its pictures
  LoginPlugin* login_ = nullptr;              // owned by the dispatcher
  std::unique_ptr<PushService> push_;         // with the HTTP side services or the push channel
  std::optional<crypto::RsaPrivateKey> key_;
  ServerContext context_;
  std::uint16_t port_ = 0;
  int maxConnections_ = 0;     // from the settings and the descriptor limit, at start
  std::uint64_t refused_ = 0;  // connections refused since the last log line about it
  std::chrono::steady_clock::time_point lastRefusalLog_{};
  bool started_ = false;
  bool stopped_ = false;
  std::mutex ioDoneMutex_;
  std::condition_variable ioDoneChanged_;
  bool ioDone_ = false;
};

}  // namespace server
