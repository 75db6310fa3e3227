#pragma once
#include <cstdint>
#include <memory>
#include <string>

namespace httplib {
class Server;
}

namespace server {

class Log;

// The HTTP side services on their own port (cpp-httplib, a fixed pool of worker threads, bounded
// request size and time-outs). It answers /health; web services add their routes on Routes()
// before Start(). Handlers run on the HTTP pool, not on the game's network thread.
class HttpService {
 public:
  // Room for a shared screenshot (a 1280x720 PNG) posted to the social directory.
  static constexpr std::size_t MaxPayloadBytes = 4 * 1024 * 1024;
  static constexpr int Threads = 4;
  static constexpr int TimeoutSeconds = 5;

  explicit HttpService(Log& log);
  ~HttpService();

  httplib::Server& Routes();
  // Binds (port 0 picks a free one) and serves on a thread of its own. Throws std::runtime_error.
  std::uint16_t Start(const std::string& bindAddress, std::uint16_t port);
  void Stop();
  std::uint16_t Port() const { return port_; }

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  std::uint16_t port_ = 0;
};

}  // namespace server
