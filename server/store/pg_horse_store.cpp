#include "server/store/pg_horse_store.hpp"

#include <chrono>

#include "server/store/pg_connection.hpp"

namespace server {

std::vector<std::int32_t> PgHorseStore::Owned(std::int64_t accountId) {
  const auto r = db_.Exec("SELECT horse FROM owned_horses WHERE account_id = $1 ORDER BY horse", {accountId});
  std::vector<std::int32_t> horses;
  for (int row = 0; row < r.Rows(); ++row) horses.push_back(static_cast<std::int32_t>(r.Int64(row, 0)));
  return horses;
}

HorseStore::Purchase PgHorseStore::Buy(std::int64_t accountId, std::int32_t horse, std::int64_t price) {
  PgConnection::Transaction tx(db_);
  // The account's row stays locked until the purchase is in: a second purchase for the account,
  // from this server or another, waits and then sees the new purse and the horse.
  const auto cash = db_.Exec("SELECT cash FROM accounts WHERE id = $1 FOR NO KEY UPDATE", {accountId});
  if (cash.Rows() == 0) return {BuyResult::NoAccount, 0};
  const std::int64_t purse = cash.Int64(0, 0);
  const bool owned = db_.Exec("SELECT 1 FROM owned_horses WHERE account_id = $1 AND horse = $2",
                              {accountId, static_cast<std::int64_t>(horse)})
                         .Rows() > 0;
  if (owned) return {BuyResult::AlreadyOwned, purse};
  if (price < 0 || purse < price) return {BuyResult::CannotPay, purse};
  db_.Exec("UPDATE accounts SET cash = $1 WHERE id = $2", {purse - price, accountId});
  const auto now =
      std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch());
  db_.Exec("INSERT INTO owned_horses (account_id, horse, bought_at) VALUES ($1, $2, $3)",
           {accountId, static_cast<std::int64_t>(horse), static_cast<std::int64_t>(now.count())});
  tx.Commit();
  return {BuyResult::Bought, purse - price};
}

}  // namespace server
