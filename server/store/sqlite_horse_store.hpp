#pragma once

#include "server/store/horse_store.hpp"

struct sqlite3;

namespace server {

// Bought horses in the server's SQLite file (table owned_horses).
class SqliteHorseStore final : public HorseStore {
 public:
  explicit SqliteHorseStore(sqlite3* db) : db_(db) {}

  std::vector<std::int32_t> Owned(std::int64_t accountId) override;
  Purchase Buy(std::int64_t accountId, std::int32_t horse, std::int64_t price) override;

 private:
  sqlite3* db_;
};

}  // namespace server
