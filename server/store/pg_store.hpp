#pragma once
#include <memory>
#include <string>

#include "server/store/pg_account_store.hpp"
#include "server/store/pg_friend_store.hpp"
#include "server/store/pg_horse_store.hpp"
#include "server/store/pg_ledger_store.hpp"
#include "server/store/pg_presence_store.hpp"
#include "server/store/store.hpp"

namespace server {

class PgConnection;

// One connection to a PostgreSQL database that several servers may share; the database does the
// distributed part (locks, transactions, durability).
class PgStore final : public Store {
 public:
  // Connects to `url` (postgresql://...); with `migrate`, brings the schema up to date first.
  // Throws std::runtime_error.
  PgStore(const std::string& url, bool migrate);
  ~PgStore() override;
  PgStore(const PgStore&) = delete;
  PgStore& operator=(const PgStore&) = delete;

  AccountStore& Accounts() override { return accounts_; }
  FriendStore& Friends() override { return friends_; }
  HorseStore& Horses() override { return horses_; }
  LedgerStore& Ledger() override { return ledger_; }
  PresenceStore& Presence() override { return presence_; }
  bool Shared() const override { return true; }
  int SchemaVersion() override;

 private:
  std::unique_ptr<PgConnection> connection_;
  PgAccountStore accounts_;
  PgFriendStore friends_;
  PgHorseStore horses_;
  PgLedgerStore ledger_;
  PgPresenceStore presence_;
};

}  // namespace server
