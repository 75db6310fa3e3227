/*
 * Reads and writes account rows through prepared SQLite statements on a connection the caller
 * passes in. The lookups share one column list and one row conversion, while Create() runs its
 * duplicate checks and its insert inside a single transaction. Values are bound as parameters,
 * never pasted into the SQL text.
 */
#include "server/store/account_store.hpp"

#include <sqlite3.h>

#include <chrono>
#include <stdexcept>

#include "server/store/sqlite_statement.hpp"

namespace server {
namespace {

// The order must match the column indexes in RowToAccount(), 0 for id to 6 for cash.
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

// Rolls back on scope exit unless Commit() succeeded, which covers early returns and exceptions.
// IMMEDIATE takes the write lock at the start, so no other connection can write between a check
// and the insert that relies on it.
class Transaction {
 public:
  explicit Transaction(sqlite3* db) : db_(db) { SqliteStatement::Exec(db_, "BEGIN IMMEDIATE"); }
  ~Transaction() {
    // Calls sqlite3_exec directly and ignores its result, since an exception leaving a destructor
    // would end the program.
    if (!done_) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
  }
  void Commit() {
    SqliteStatement::Exec(db_, "COMMIT");
    done_ = true;
  }

 private:
  sqlite3* db_;
  bool done_ = false;
};

}  // namespace

std::optional<Account> AccountStore::FindByName(sqlite3* db, std::string_view userName) {
  SqliteStatement st(db, std::string("SELECT ") + kColumns + " FROM accounts WHERE user_name = ?1");
  st.Bind(1, userName);
  if (!st.Step()) return std::nullopt;
  return RowToAccount(st);
}

std::optional<Account> AccountStore::FindById(sqlite3* db, std::int64_t id) {
  SqliteStatement st(db, std::string("SELECT ") + kColumns + " FROM accounts WHERE id = ?1");
  st.Bind(1, id);
  if (!st.Step()) return std::nullopt;
  return RowToAccount(st);
}

bool AccountStore::NameTaken(sqlite3* db, std::string_view userName) {
  SqliteStatement st(db, "SELECT 1 FROM accounts WHERE user_name = ?1");
  st.Bind(1, userName);
  return st.Step();
}

bool AccountStore::FbIdLinked(sqlite3* db, std::string_view fbId) {
  SqliteStatement st(db, "SELECT 1 FROM accounts WHERE fb_id = ?1");
  st.Bind(1, fbId);
  return st.Step();
}

AccountStore::CreateResult AccountStore::Create(sqlite3* db, Account& account) {
  if (account.cash < 0) throw std::invalid_argument("a purse cannot be negative");
  Transaction tx(db);
  if (NameTaken(db, account.userName)) return CreateResult::NameTaken;
  if (!account.fbId.empty() && FbIdLinked(db, account.fbId)) return CreateResult::FbIdLinked;
  SqliteStatement st(db,
                     "INSERT INTO accounts (user_name, display_name, kind, fb_id, password_hash, cash, created_at) "
                     "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)");
  st.Bind(1, account.userName).Bind(2, account.displayName).Bind(3, static_cast<std::int64_t>(account.kind));
  // No link is stored as NULL, which RowToAccount() turns back into an empty string. NULL equals
  // nothing in SQL, so FbIdLinked() never matches unlinked accounts.
  if (account.fbId.empty()) {
    st.BindNull(4);
  } else {
    st.Bind(4, account.fbId);
  }
  const auto now =
      std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch());
  st.Bind(5, account.passwordHash).Bind(6, account.cash).Bind(7, static_cast<std::int64_t>(now.count()));
  st.Run();
  // The row id is tracked per connection, so inserts made on other connections cannot change it.
  account.id = sqlite3_last_insert_rowid(db);
  tx.Commit();
  return CreateResult::Created;
}

bool AccountStore::SetCash(sqlite3* db, std::int64_t id, std::int64_t cash) {
  if (cash < 0) throw std::invalid_argument("a purse cannot be negative");
  SqliteStatement st(db, "UPDATE accounts SET cash = ?1 WHERE id = ?2");
  st.Bind(1, cash).Bind(2, id);
  st.Run();
  // SQLite counts a matched row even when the value stays the same, so 0 means that no account has
  // this id.
  return sqlite3_changes(db) == 1;
}

}  // namespace server
