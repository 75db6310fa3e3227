#pragma once

#include "server/store/ledger_store.hpp"

namespace server {

class PgConnection;

// The purse ledger's records in a PostgreSQL database (table purse_ledger, the purse in accounts).
class PgLedgerStore final : public LedgerStore {
 public:
  explicit PgLedgerStore(PgConnection& connection) : db_(connection) {}

  std::optional<PurseRecord> Load(std::int64_t accountId) override;
  bool Save(std::int64_t accountId, const PurseRecord& record) override;

 private:
  PgConnection& db_;
};

}  // namespace server
