#pragma once
#include <asio/awaitable.hpp>
#include <asio/io_context.hpp>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "server/store/store_notice.hpp"

namespace server {

class Database;
class Log;
class PgPresenceLink;
class SessionRegistry;
class StoreLocation;

// This server's part in the presence of players across the servers that share a PostgreSQL
// database: an id of its own, a claim in the store for each account signed in here (refused
// while another live server has the account), the heartbeat and the notices from the other
// servers (PgPresenceLink), handed to the handler on the network thread.
//
// On a SQLite file nothing of this is needed: Claim() answers from the session registry alone.
// Network thread only, but for Start() and Stop().
class Presence {
 public:
  using Handler = std::function<void(const StoreNotice&)>;
  // Notices from other servers waiting for the network thread; more are dropped.
  static constexpr int MaxWaiting = 10000;

  Presence(asio::io_context& io, Database& database, SessionRegistry& sessions, Log& log);
  ~Presence();
  Presence(const Presence&) = delete;
  Presence& operator=(const Presence&) = delete;

  // With a PostgreSQL store: beats once and listens from now on. `address` is where clients
  // reach this server ("host:port"). Throws std::runtime_error.
  void Start(const StoreLocation& store, const std::string& address);
  void Stop();

  bool Shared() const { return shared_; }
  const std::string& ServerId() const { return serverId_; }
  // Each handler hears every notice from the other servers.
  void AddHandler(Handler handler) { handlers_.push_back(std::move(handler)); }

  // Claims `account` for a sign-in here: a claim number, or nothing when the account is signed
  // in on this server already, is being claimed here, or is on another live server. After it,
  // call Hold() once the session is signed in, or Release() when it is not.
  asio::awaitable<std::optional<std::int64_t>> Claim(std::int64_t account);
  void Hold(std::int64_t account, std::int64_t claim);
  void Release(std::int64_t account, std::int64_t claim);
  // The account's session signed out of it here.
  void SignedOut(std::int64_t account);

 private:
  void Received(const StoreNotice& notice);
  // Claims every account signed in here again; a session whose account went to another server
  // meanwhile is closed.
  void ClaimAgain();

  asio::io_context& io_;
  Database& database_;
  SessionRegistry& sessions_;
  Log& log_;
  bool shared_ = false;
  std::string serverId_;
  std::unique_ptr<PgPresenceLink> link_;
  std::vector<Handler> handlers_;
  std::atomic<int> waiting_{0};
  std::int64_t nextClaim_ = 1;
  std::unordered_set<std::int64_t> claiming_;
  std::unordered_map<std::int64_t, std::int64_t> held_;  // account -> claim
};

}  // namespace server
