#pragma once
#include <cstdint>
#include <optional>
#include <string_view>

#include "server/store/account.hpp"

namespace server {

// Account queries, one implementation per database engine (SqliteAccountStore,
// PgAccountStore). Call them through Database::Run, which hands each call a connection of its
// own. Failures of the database throw std::runtime_error.
class AccountStore {
 public:
  enum class CreateResult { Created, NameTaken, FbIdLinked };

  virtual ~AccountStore() = default;

  // User names match without regard to ASCII case.
  virtual std::optional<Account> FindByName(std::string_view userName) = 0;
  virtual std::optional<Account> FindById(std::int64_t id) = 0;
  virtual bool NameTaken(std::string_view userName) = 0;
  virtual bool FbIdLinked(std::string_view fbId) = 0;
  // Inserts `account` (its id is set on success). The checks and the insert are one transaction,
  // so two servers making the same name at once make one account.
  virtual CreateResult Create(Account& account) = 0;
  // False if there is no such account. Refuses a negative purse (std::invalid_argument).
  virtual bool SetCash(std::int64_t id, std::int64_t cash) = 0;
  // Adds `amount` (negative: takes it) to the purse in one statement, so changes made at once by
  // several servers all count. Returns the new purse; nullopt when there is no such account or
  // the purse would fall below zero or past the largest purse (then nothing changes).
  virtual std::optional<std::int64_t> AddCash(std::int64_t id, std::int64_t amount) = 0;
};

}  // namespace server
