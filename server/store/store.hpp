#pragma once

#include "server/store/account_store.hpp"
#include "server/store/friend_store.hpp"
#include "server/store/horse_store.hpp"
#include "server/store/ledger_store.hpp"
#include "server/store/presence_store.hpp"

namespace server {

// One connection to the server's database and the queries on it, section by section: accounts
// and their kinds and purses, friendships and requests, bought horses, the purse ledger. SqliteStore
// keeps them in the data folder's file; PgStore in a PostgreSQL database that several servers
// share, with the presence of their players.
//
// A Store is used by one thread at a time (Database::Run hands each call a store of its own).
class Store {
 public:
  virtual ~Store() = default;

  virtual AccountStore& Accounts() = 0;
  virtual FriendStore& Friends() = 0;
  virtual HorseStore& Horses() = 0;
  virtual LedgerStore& Ledger() = 0;
  // Which server each signed-in account is on, and the notices servers send each other.
  virtual PresenceStore& Presence() = 0;
  // Whether other servers may share the store (and so the presence section matters).
  virtual bool Shared() const = 0;
  // How many schema steps the database has.
  virtual int SchemaVersion() = 0;
};

}  // namespace server
