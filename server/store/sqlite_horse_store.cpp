/*
 * Lists the horses an account owns and sells it new ones. A purchase moves between two tables, the
 * purse in accounts and the record in owned_horses, inside one transaction, so neither changes
 * without the other.
 */
#include "server/store/sqlite_horse_store.hpp"

#include <sqlite3.h>

#include <chrono>

#include "server/store/sqlite_statement.hpp"
#include "server/store/sqlite_transaction.hpp"

namespace server {
namespace {

bool OwnedAlready(sqlite3* db, std::int64_t accountId, std::int32_t horse) {
  SqliteStatement st(db, "SELECT 1 FROM owned_horses WHERE account_id = ?1 AND horse = ?2");
  st.Bind(1, accountId).Bind(2, static_cast<std::int64_t>(horse));
  return st.Step();
}

}  // namespace

std::vector<std::int32_t> SqliteHorseStore::Owned(std::int64_t accountId) {
  SqliteStatement st(db_, "SELECT horse FROM owned_horses WHERE account_id = ?1 ORDER BY horse");
  st.Bind(1, accountId);
  std::vector<std::int32_t> horses;
  while (st.Step()) horses.push_back(static_cast<std::int32_t>(st.Int64(0)));
  return horses;
}

// Returns the purse as it stands after the call: unchanged on a refusal, 0 when there is no
// account.
HorseStore::Purchase SqliteHorseStore::Buy(std::int64_t accountId, std::int32_t horse, std::int64_t price) {
  SqliteTransaction tx(db_);
  SqliteStatement cash(db_, "SELECT cash FROM accounts WHERE id = ?1");
  cash.Bind(1, accountId);
  if (!cash.Step()) return {BuyResult::NoAccount, 0};
  const std::int64_t purse = cash.Int64(0);
  // Comes before the price test, so an owner with too little cash still gets AlreadyOwned.
  if (OwnedAlready(db_, accountId, horse)) return {BuyResult::AlreadyOwned, purse};
  // A negative price would add cash in the subtraction below. A price equal to the purse passes
  // and leaves 0.
  if (price < 0 || purse < price) return {BuyResult::CannotPay, purse};
  SqliteStatement charge(db_, "UPDATE accounts SET cash = ?1 WHERE id = ?2");
  // Writing a computed total is sound because the purse was read under the same write lock: 500
  // less 120 stores 380.
  charge.Bind(1, purse - price).Bind(2, accountId);
  charge.Run();
  const auto now =
      std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch());
  SqliteStatement record(db_, "INSERT INTO owned_horses (account_id, horse, bought_at) VALUES (?1, ?2, ?3)");
  record.Bind(1, accountId).Bind(2, static_cast<std::int64_t>(horse)).Bind(3, static_cast<std::int64_t>(now.count()));
  record.Run();
  tx.Commit();
  return {BuyResult::Bought, purse - price};
}

}  // namespace server
