#pragma once

#include "server/store/ledger_store.hpp"

struct sqlite3;

namespace server {

// The purse ledger's records in the server's SQLite file (table purse_ledger, the purse in accounts).
class SqliteLedgerStore final : public LedgerStore {
 public:
  explicit SqliteLedgerStore(sqlite3* db) : db_(db) {}

  std::optional<PurseRecord> Load(std::int64_t accountId) override;
  bool Save(std::int64_t accountId, const PurseRecord& record) override;

 private:
  sqlite3* db_;
};

}  // namespace server
