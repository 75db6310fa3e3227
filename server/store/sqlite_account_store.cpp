/*
 * Finds and creates accounts in the SQLite accounts table and changes their purses. The two Find
 * methods select the same column list and turn the row into an Account through one helper. Create
 * checks both unique values and inserts within one transaction, while the purse changes are single
 * statements whose result tells whether a row was changed.
 */
#include "server/store/sqlite_account_store.hpp"

#include <sqlite3.h>

#include <chrono>
#include <limits>
#include <stdexcept>

#include "server/store/sqlite_statement.hpp"
#include "server/store/sqlite_transaction.hpp"

namespace server {
namespace {

// RowToAccount reads these by position, so a column added or moved here must be changed there too.
constexpr const char* kColumns = "id, user_name, display_name, kind, fb_id, password_hash, cash";

Account RowToAccount(const SqliteStatement& st) {
  Account a;
  a.id = st.Int64(0);
  a.userName = st.Text(1);
  a.displayName = st.Text(2);
  a.kind = static_cast<AccountKind>(st.Int64(3));
  a.fbId = st.IsNull(4) ? std::string() : st.Text(4);
  a.passwordHash = st.Text(5);
  a.cash = st.Int64(6);
  return a;
}

}  // namespace

std::optional<Account> SqliteAccountStore::FindByName(std::string_view userName) {
  // The column's NOCASE collation applies to the comparison, so "BOB" finds the account "Bob".
  SqliteStatement st(db_, std::string("SELECT ") + kColumns + " FROM accounts WHERE user_name = ?1");
  st.Bind(1, userName);
  if (!st.Step()) return std::nullopt;
  return RowToAccount(st);
}

std::optional<Account> SqliteAccountStore::FindById(std::int64_t id) {
  SqliteStatement st(db_, std::string("SELECT ") + kColumns + " FROM accounts WHERE id = ?1");
  st.Bind(1, id);
  if (!st.Step()) return std::nullopt;
  return RowToAccount(st);
}

bool SqliteAccountStore::NameTaken(std::string_view userName) {
  SqliteStatement st(db_, "SELECT 1 FROM accounts WHERE user_name = ?1");
  st.Bind(1, userName);
  return st.Step();
}

bool SqliteAccountStore::FbIdLinked(std::string_view fbId) {
  SqliteStatement st(db_, "SELECT 1 FROM accounts WHERE fb_id = ?1");
  st.Bind(1, fbId);
  return st.Step();
}

AccountStore::CreateResult SqliteAccountStore::Create(Account& account) {
  if (account.cash < 0) throw std::invalid_argument("a purse cannot be negative");
  SqliteTransaction tx(db_);
  if (NameTaken(account.userName)) return CreateResult::NameTaken;
  if (!account.fbId.empty() && FbIdLinked(account.fbId)) return CreateResult::FbIdLinked;
  SqliteStatement st(db_,
                     "INSERT INTO accounts (user_name, display_name, kind, fb_id, password_hash, cash, created_at) "
                     "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)");
  st.Bind(1, account.userName).Bind(2, account.displayName).Bind(3, static_cast<std::int64_t>(account.kind));
  // UNIQUE lets many rows hold NULL but only one hold an empty string, with which a second
  // unlinked account would fail to insert.
  if (account.fbId.empty()) {
    st.BindNull(4);
  } else {
    st.Bind(4, account.fbId);
  }
  const auto now =
      std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch());
  st.Bind(5, account.passwordHash).Bind(6, account.cash).Bind(7, static_cast<std::int64_t>(now.count()));
  st.Run();
  // The id column is an INTEGER PRIMARY KEY and thus the rowid itself.
  account.id = sqlite3_last_insert_rowid(db_);
  tx.Commit();
  return CreateResult::Created;
}

bool SqliteAccountStore::SetCash(std::int64_t id, std::int64_t cash) {
  if (cash < 0) throw std::invalid_argument("a purse cannot be negative");
  SqliteStatement st(db_, "UPDATE accounts SET cash = ?1 WHERE id = ?2");
  st.Bind(1, cash).Bind(2, id);
  st.Run();
  // SQLite counts the row even if cash already had this value, so false means there is no such
  // account.
  return sqlite3_changes(db_) == 1;
}

std::optional<std::int64_t> SqliteAccountStore::AddCash(std::int64_t id, std::int64_t amount) {
  constexpr auto kMax = std::numeric_limits<std::int64_t>::max();
  // The lowest value has no positive counterpart, so -amount below would overflow.
  if (amount == std::numeric_limits<std::int64_t>::min()) return std::nullopt;
  // The bounds keep the sum inside 0..kMax (SQLite would turn an overflow into a float).
  SqliteStatement st(db_,
                     "UPDATE accounts SET cash = cash + ?2 WHERE id = ?1 AND cash >= ?3 AND cash <= ?4 "
                     "RETURNING cash");
  // For an amount of -30 the purse must hold at least 30: 50 becomes 20, while 20 matches no row.
  // For +30 it may hold at most kMax - 30. An unknown id matches no row either, so the caller gets
  // nullopt in both cases.
  st.Bind(1, id).Bind(2, amount).Bind(3, amount < 0 ? -amount : 0).Bind(4, amount > 0 ? kMax - amount : kMax);
  if (!st.Step()) return std::nullopt;
  const std::int64_t purse = st.Int64(0);
  st.Run();
  return purse;
}

}  // namespace server
