#pragma once
#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "server/store/store_notice.hpp"

namespace server {

class PgConnection;

// A server's own connection to a shared PostgreSQL database, on a thread of its own: it beats
// every second (the row in `servers`), removes the servers that stopped beating with their
// players' presence (which tells every server those players signed out), and LISTENs for the
// notices servers send each other, handing each to `deliver` on its thread.
//
// At most MaxNoticesPerSecond notices are handed on; the rest are dropped and reported.
class PgPresenceLink {
 public:
  using Deliver = std::function<void(const StoreNotice&)>;
  using Report = std::function<void(const std::string&)>;
  // The others took this server for dead (it could not beat for a while) and dropped its
  // players' presence; called on the link's thread once it beats again.
  using Revived = std::function<void()>;
  static constexpr int MaxNoticesPerSecond = 2000;

  PgPresenceLink(std::string url, std::string serverId, std::string address, Deliver deliver, Report report,
                 Revived revived = {});
  ~PgPresenceLink();
  PgPresenceLink(const PgPresenceLink&) = delete;
  PgPresenceLink& operator=(const PgPresenceLink&) = delete;

  // Connects, LISTENs and beats once before it returns (so the server's sign-ins count as alive
  // from the first), then goes on in its thread. Throws std::runtime_error.
  void Start();
  // Removes this server's row and presence (its players are signed out for the others) and
  // stops the thread.
  void Stop();

 private:
  void Connect();
  void Run();
  void Tick();

  const std::string url_;
  const std::string serverId_;
  const std::string address_;
  const Deliver deliver_;
  const Report report_;
  const Revived revived_;
  std::unique_ptr<PgConnection> connection_;
  std::string channel_;
  std::thread thread_;
  std::atomic<bool> stopping_{false};
  bool failing_ = false;  // a failure was reported and there was no success since
};

}  // namespace server
