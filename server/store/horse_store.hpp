#pragma once
#include <cstdint>
#include <vector>

namespace server {

// Queries on the bought horses, one implementation per database engine. Call them through
// Database::Run. Failures of the database throw std::runtime_error.
class HorseStore {
 public:
  enum class BuyResult { Bought, AlreadyOwned, CannotPay, NoAccount };
  struct Purchase {
    BuyResult result = BuyResult::NoAccount;
    std::int64_t purse = 0;  // the account's purse after the purchase (or as it stands)
  };

  virtual ~HorseStore() = default;

  // The horses `accountId` owns, ascending.
  virtual std::vector<std::int32_t> Owned(std::int64_t accountId) = 0;
  // Charges `price` to the account's purse and records the horse, in one transaction; a horse the
  // account owns already is not charged again, and a purse below the price changes nothing. Two
  // servers buying the same horse for one account at once charge it once.
  virtual Purchase Buy(std::int64_t accountId, std::int32_t horse, std::int64_t price) = 0;
};

}  // namespace server
