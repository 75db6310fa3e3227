#pragma once
#include <cstdint>
#include <optional>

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

// The purse ledger's section of the store: one account's record read whole and written whole,
// beside the account's purse. Called on the database's threads (Database::Run); failures of the
// database throw std::runtime_error.
class LedgerStore {
 public:
  virtual ~LedgerStore() = default;
  // Nothing when there is no such account; an account the ledger has not written yet reads with
  // its purse and the rest at their defaults.
  virtual std::optional<PurseRecord> Load(std::int64_t accountId) = 0;
  // False when there is no such account. One transaction; refuses negative amounts
  // (std::invalid_argument).
  virtual bool Save(std::int64_t accountId, const PurseRecord& record) = 0;
};

}  // namespace server
