/*
 * Declares the account store that runs its queries on a PostgreSQL connection borrowed from the
 * caller.
 */
#pragma once

#include "server/store/account_store.hpp"

namespace server {

class PgConnection;

// Accounts in a PostgreSQL database (table accounts).
class PgAccountStore final : public AccountStore {
 public:
  explicit PgAccountStore(PgConnection& connection) : db_(connection) {}

  std::optional<Account> FindByName(std::string_view userName) override;
  std::optional<Account> FindById(std::int64_t id) override;
  bool NameTaken(std::string_view userName) override;
  bool FbIdLinked(std::string_view fbId) override;
  CreateResult Create(Account& account) override;
  bool SetCash(std::int64_t id, std::int64_t cash) override;
  std::optional<std::int64_t> AddCash(std::int64_t id, std::int64_t amount) override;

 private:
  // Not owned: the connection must outlive this store, and a transaction open on it takes in these
  // statements too.
  PgConnection& db_;
};

}  // namespace server
