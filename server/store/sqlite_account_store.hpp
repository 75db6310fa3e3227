/*
 * Declares account lookups, creation and cash changes on an object that holds nothing but a SQLite
 * connection pointer.
 */
#pragma once

#include "server/store/account_store.hpp"

struct sqlite3;

namespace server {

// Accounts in the server's SQLite file (table accounts).
class SqliteAccountStore final : public AccountStore {
 public:
  explicit SqliteAccountStore(sqlite3* db) : db_(db) {}

  std::optional<Account> FindByName(std::string_view userName) override;
  std::optional<Account> FindById(std::int64_t id) override;
  bool NameTaken(std::string_view userName) override;
  bool FbIdLinked(std::string_view fbId) override;
  CreateResult Create(Account& account) override;
  bool SetCash(std::int64_t id, std::int64_t cash) override;
  std::optional<std::int64_t> AddCash(std::int64_t id, std::int64_t amount) override;

 private:
  // Borrowed: the class declares no destructor that closes it, so the connection must outlive this
  // object.
  sqlite3* db_;
};

}  // namespace server
