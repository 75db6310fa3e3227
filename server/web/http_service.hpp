#pragma once
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace httplib {
class Server;
}

namespace server {

class Log;

// The HTTP side services on their own port (cpp-httplib on a fixed pool of threads). It answers
// /health; web services add their routes on Routes() before Start(). Handlers run on the HTTP
// pool, not on the game's network thread.
//
// Every peer may be hostile, so each connection is held to bounds that keep the pool free for
// others: at most MaxConnections at once (fewer than the pool's threads, so a new connection is
// always answered, if only to be turned away) and MaxConnectionsPerAddress from one address
// (the game makes at most four requests at once; this machine's own clients share the total); the
// request head must arrive within HeadTimeout and the whole request within RequestTimeout,
// however slowly it trickles; one request per connection, so no idle keep-alive holds a thread.
// Each route prefix has a body limit (RoutePolicy), checked before the body is read.
class HttpService {
 public:
  static constexpr std::size_t MaxPayloadBytes = 4 * 1024 * 1024;  // the largest any route allows
  static constexpr int Threads = 16;
  static constexpr int MaxConnections = 12;
  static constexpr int MaxConnectionsPerAddress = 4;
  static constexpr std::chrono::milliseconds HeadTimeout{2000};
  static constexpr std::chrono::milliseconds RequestTimeout{10000};
  static constexpr int TimeoutSeconds = 5;  // for each read and write

  struct RoutePolicy {
    std::size_t maxBodyBytes = 16 * 1024;
    bool loopbackOnly = false;  // callers on other machines get 403
  };

  explicit HttpService(Log& log);
  ~HttpService();

  httplib::Server& Routes();
  // The policy of every path that starts with `prefix` (the longest matching prefix wins; paths
  // matching none get RoutePolicy{}). Before Start().
  void SetRoutePolicy(const std::string& prefix, RoutePolicy policy);
  // The prefixes given a policy, in order: one for each family of routes the services added.
  std::vector<std::string> RoutePrefixes() const;
  // Binds (port 0 picks a free one) and serves on a thread of its own. Throws std::runtime_error.
  std::uint16_t Start(const std::string& bindAddress, std::uint16_t port);
  // Start in two halves, so that a server finds a taken port before it does slow work: Bind
  // reserves the port (throws std::runtime_error), Serve answers on it.
  std::uint16_t Bind(const std::string& bindAddress, std::uint16_t port);
  void Serve();
  void Stop();
  std::uint16_t Port() const { return port_; }
  // Connections being served now.
  int OpenConnections() const;

  // Whether `address` (as cpp-httplib gives the caller's address) is this machine's loopback.
  static bool IsLoopback(const std::string& address);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  std::uint16_t port_ = 0;
};

}  // namespace server
