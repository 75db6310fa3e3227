#pragma once
#include <cstdint>
#include <optional>

struct sqlite3;

namespace server {

// What the purse ledger keeps of an account across restarts.
struct PurseRecord {
  std::int64_t purse = 0;
  std::int64_t allowance = 0;         // explained, not yet credited
  std::int64_t lastRewardDay = 0;     // the server day (days since 1970-01-01, UTC) of the last daily reward
  std::int64_t videoWindowStart = 0;  // seconds since 1970-01-01
  std::int32_t videosInWindow = 0;
  bool operator==(const PurseRecord&) const = default;
};

// The purse ledger's access to the store: one account's record read whole and written whole. Call
// it on the database thread (Database::Run). Failures of SQLite throw std::runtime_error.
struct LedgerStore {
  // Nothing when there is no such account; an account the ledger has not written yet reads with
  // its purse and the rest at their defaults.
  static std::optional<PurseRecord> Load(sqlite3* db, std::int64_t accountId);
  // False when there is no such account. One transaction; refuses negative amounts
  // (std::invalid_argument).
  static bool Save(sqlite3* db, std::int64_t accountId, const PurseRecord& record);
};

}  // namespace server
