#pragma once
// Only for the HTTP service's own source: it pulls in cpp-httplib.
#include <httplib.h>

#include <chrono>
#include <string>

#include "server/connection_caps.hpp"

namespace server {

class Log;

// A cpp-httplib server that holds every connection to bounds of its own, since the library only
// times each read: connections at once in total and per address (ConnectionCaps; beyond them a
// connection gets 503 and is closed), a deadline for the request head and one for the whole request however
// slowly it trickles, and one request per connection.
class BoundedHttpServer : public httplib::Server {
 public:
  struct Limits {
    int maxConnections;
    int maxPerAddress;
    std::chrono::milliseconds headTimeout;
    std::chrono::milliseconds requestTimeout;
    std::chrono::milliseconds ioTimeout;  // each read or write
  };

  BoundedHttpServer(Limits limits, Log& log)
      : limits_(limits), log_(log), caps_(limits.maxConnections, limits.maxPerAddress) {}

  // Called from the pre-routing handler, on the connection's thread: the head is in, and the
  // rest of the request now has until the request deadline.
  static void HeadArrived();
  int OpenConnections() { return caps_.Open(); }

 private:
  bool process_and_close_socket(socket_t sock) override;

  const Limits limits_;
  Log& log_;
  ConnectionCaps caps_;
};

}  // namespace server
