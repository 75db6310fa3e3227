#pragma once
#include <cstdint>
#include <string_view>
#include <vector>

#include "server/store/store_notice.hpp"

namespace server {

// Which server each signed-in account is on, for servers that share one database, and the
// notices they send each other. A server is alive while its heartbeat is younger than
// DeadAfterSeconds; the rows of a dead server count for nothing.
//
// On a SQLite file there is one server, whose session registry already knows every signed-in
// account: claims always succeed and notices go nowhere.
class PresenceStore {
 public:
  static constexpr int DeadAfterSeconds = 3;

  virtual ~PresenceStore() = default;

  // Records `account` as signed in on `server` under `claim` (a number the server never reuses),
  // unless another live server has it: then false. One statement, so two servers claiming one
  // account at once cannot both succeed.
  virtual bool Claim(std::int64_t account, std::string_view server, std::int64_t claim) = 0;
  // Removes the account's row if it is still that claim's.
  virtual void Release(std::int64_t account, std::string_view server, std::int64_t claim) = 0;
  // The accounts among `accounts` that are signed in on a live server.
  virtual std::vector<std::int64_t> OnlineAmong(const std::vector<std::int64_t>& accounts) = 0;
  // Sends `notice` to every server listening (itself included), when the call's transaction ends.
  virtual void Publish(const StoreNotice& notice) = 0;
};

// The single server's presence: nothing to keep beyond its session registry.
class LocalPresenceStore final : public PresenceStore {
 public:
  bool Claim(std::int64_t, std::string_view, std::int64_t) override { return true; }
  void Release(std::int64_t, std::string_view, std::int64_t) override {}
  std::vector<std::int64_t> OnlineAmong(const std::vector<std::int64_t>&) override { return {}; }
  void Publish(const StoreNotice&) override {}
};

}  // namespace server
