#pragma once
#include <cstdint>
#include <vector>

struct sqlite3;

namespace server {

// Queries on the bought horses. Call them on the database thread (Database::Run). Failures of
// SQLite throw std::runtime_error.
struct HorseStore {
  enum class BuyResult { Bought, AlreadyOwned, CannotPay, NoAccount };
  struct Purchase {
    BuyResult result = BuyResult::NoAccount;
    std::int64_t purse = 0;  // the account's purse after the purchase (or as it stands)
  };

  // The horses `accountId` owns, ascending.
  static std::vector<std::int32_t> Owned(sqlite3* db, std::int64_t accountId);
  // Charges `price` to the account's purse and records the horse, in one transaction; a horse the
  // account owns already is not charged again, and a purse below the price changes nothing.
  static Purchase Buy(sqlite3* db, std::int64_t accountId, std::int32_t horse, std::int64_t price);
};

}  // namespace server
