#pragma once
#include <cstdint>
#include <optional>
#include <string_view>

#include "server/store/account.hpp"

struct sqlite3;

namespace server {

// Account queries. Call them on the database thread (Database::Run). Failures of SQLite throw
// std::runtime_error.
struct AccountStore {
  enum class CreateResult { Created, NameTaken, FbIdLinked };

  static std::optional<Account> FindByName(sqlite3* db, std::string_view userName);
  static std::optional<Account> FindById(sqlite3* db, std::int64_t id);
  static bool NameTaken(sqlite3* db, std::string_view userName);
  static bool FbIdLinked(sqlite3* db, std::string_view fbId);
  // Inserts `account` (its id is set on success). The checks and the insert are one transaction.
  static CreateResult Create(sqlite3* db, Account& account);
  // False if there is no such account. Refuses a negative purse (std::invalid_argument).
  static bool SetCash(sqlite3* db, std::int64_t id, std::int64_t cash);
};

}  // namespace server
