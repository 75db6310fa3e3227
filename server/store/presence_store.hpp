#pragma once
#include <cstdint>
#include <optional>
#include <string>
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
  // Relayed notifications that wait for a server where their account is: at most this many per
  // account, each for at most NoteKeepSeconds.
  static constexpr int NotesPerAccount = 32;
  static constexpr int NoteKeepSeconds = 300;

  // A pushed notification a player sent a friend on another server.
  struct RelayedNote {
    std::int64_t from = 0;
    int code = 0;
    std::string body;
    std::string value;
  };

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
  // Keeps `note` for account `to`; its id, or nothing when the account has NotesPerAccount
  // waiting already.
  virtual std::optional<std::int64_t> KeepNote(std::int64_t to, const RelayedNote& note) = 0;
  virtual std::optional<RelayedNote> FindNote(std::int64_t id, std::int64_t to) = 0;
};

// The single server's presence: nothing to keep beyond its session registry.
class LocalPresenceStore final : public PresenceStore {
 public:
  bool Claim(std::int64_t, std::string_view, std::int64_t) override { return true; }
  void Release(std::int64_t, std::string_view, std::int64_t) override {}
  std::vector<std::int64_t> OnlineAmong(const std::vector<std::int64_t>&) override { return {}; }
  void Publish(const StoreNotice&) override {}
  std::optional<std::int64_t> KeepNote(std::int64_t, const RelayedNote&) override { return std::nullopt; }
  std::optional<RelayedNote> FindNote(std::int64_t, std::int64_t) override { return std::nullopt; }
};

}  // namespace server
