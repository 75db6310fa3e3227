#pragma once
#include "server/store/presence_store.hpp"

namespace server {

class PgConnection;

// Presence in the tables `servers` (id, address, last heartbeat by the database's clock) and
// `presence` (account -> server, claim). Notices go through NOTIFY on a channel named after the
// schema, so servers of stores in other schemas of the database do not hear them.
class PgPresenceStore final : public PresenceStore {
 public:
  // The channel's name for this connection's schema ("gallopra_" and hex digits).
  static std::string Channel(PgConnection& db);

  explicit PgPresenceStore(PgConnection& db) : db_(db) {}

  bool Claim(std::int64_t account, std::string_view server, std::int64_t claim) override;
  void Release(std::int64_t account, std::string_view server, std::int64_t claim) override;
  std::vector<std::int64_t> OnlineAmong(const std::vector<std::int64_t>& accounts) override;
  void Publish(const StoreNotice& notice) override;
  std::optional<std::int64_t> KeepNote(std::int64_t to, const RelayedNote& note) override;
  std::optional<RelayedNote> FindNote(std::int64_t id, std::int64_t to) override;

  // The server's heartbeat: its row, made or refreshed with the database's time. True when the
  // row had to be made (the first beat, or the others took this server for dead meanwhile).
  static bool Beat(PgConnection& db, std::string_view server, std::string_view address);
  // Removes the servers (other than `self`) whose heartbeat is older than DeadAfterSeconds with
  // their presence rows, and tells every server that those accounts signed out. Returns how many
  // accounts that was.
  static std::int64_t ReapDead(PgConnection& db, std::string_view self);
  // A server that stops: its row and its presence rows go, with a sign-out notice for each.
  static void Leave(PgConnection& db, std::string_view server);

 private:
  PgConnection& db_;
};

}  // namespace server
