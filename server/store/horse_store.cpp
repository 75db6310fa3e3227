/*
 * Lists the horses an account owns and sells it new ones, on a SQLite connection the caller passes
 * in. A purchase reads the purse, checks ownership and price, then writes the new purse and the
 * ownership row, all inside one transaction that rolls back on a path that does not reach Commit.
 */
#include "server/store/horse_store.hpp"

#include <sqlite3.h>

#include <chrono>

#include "server/store/sqlite_statement.hpp"

namespace server {
namespace {

class Transaction {
 public:
  // IMMEDIATE takes SQLite's write lock before the first read, so no other connection can change
  // the purse between the check and the charge.
  explicit Transaction(sqlite3* db) : db_(db) { SqliteStatement::Exec(db_, "BEGIN IMMEDIATE"); }
  ~Transaction() {
    if (!done_) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
  }
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;
  void Commit() {
    SqliteStatement::Exec(db_, "COMMIT");
    // Set only once COMMIT has returned, so if that throws, the destructor still rolls back.
    done_ = true;
  }

 private:
  sqlite3* db_;
  bool done_ = false;
};

bool OwnedAlready(sqlite3* db, std::int64_t accountId, std::int32_t horse) {
  SqliteStatement st(db, "SELECT 1 FROM owned_horses WHERE account_id = ?1 AND horse = ?2");
  st.Bind(1, accountId).Bind(2, static_cast<std::int64_t>(horse));
  return st.Step();
}

}  // namespace

std::vector<std::int32_t> HorseStore::Owned(sqlite3* db, std::int64_t accountId) {
  SqliteStatement st(db, "SELECT horse FROM owned_horses WHERE account_id = ?1 ORDER BY horse");
  st.Bind(1, accountId);
  std::vector<std::int32_t> horses;
  while (st.Step()) horses.push_back(static_cast<std::int32_t>(st.Int64(0)));
  return horses;
}

HorseStore::Purchase HorseStore::Buy(sqlite3* db, std::int64_t accountId, std::int32_t horse, std::int64_t price) {
  Transaction tx(db);
  SqliteStatement cash(db, "SELECT cash FROM accounts WHERE id = ?1");
  cash.Bind(1, accountId);
  if (!cash.Step()) return {BuyResult::NoAccount, 0};
  const std::int64_t purse = cash.Int64(0);
  if (OwnedAlready(db, accountId, horse)) return {BuyResult::AlreadyOwned, purse};
  // A negative price would add money, so it is refused like one too high. With a purse of 500, a
  // price of 120 leaves 380 and a price of 500 leaves 0.
  if (price < 0 || purse < price) return {BuyResult::CannotPay, purse};
  SqliteStatement charge(db, "UPDATE accounts SET cash = ?1 WHERE id = ?2");
  charge.Bind(1, purse - price).Bind(2, accountId);
  charge.Run();
  const auto now =
      std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch());
  SqliteStatement record(db, "INSERT INTO owned_horses (account_id, horse, bought_at) VALUES (?1, ?2, ?3)");
  record.Bind(1, accountId).Bind(2, static_cast<std::int64_t>(horse)).Bind(3, static_cast<std::int64_t>(now.count()));
  record.Run();
  tx.Commit();
  return {BuyResult::Bought, purse - price};
}

}  // namespace server
