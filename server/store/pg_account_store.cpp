/*
 * Looks up, creates and charges accounts through single SQL statements on one PostgreSQL
 * connection. Lookups share one column list and one name comparison, and turn the first row into
 * an Account. Changes to a purse or a new account put their conditions into the statement itself
 * and read the outcome from the rows it returns or touches, so they need no explicit transaction.
 */
#include "server/store/pg_account_store.hpp"

#include <chrono>
#include <limits>
#include <stdexcept>
#include <string>

#include "server/store/pg_connection.hpp"

namespace server {
namespace {

// RowToAccount reads these by position, so a change of order here needs the same change there.
constexpr const char* kColumns = "id, user_name, display_name, kind, fb_id, password_hash, cash";
// The folded name, as the unique index has it.
constexpr const char* kSameName = "lower(user_name COLLATE \"C\") = lower($1::text COLLATE \"C\")";

// Reads row 0, so the result must hold one; OneAccount checks that first. A NULL fb_id becomes an
// empty string, the reverse of what Create stores.
Account RowToAccount(const PgResult& r) {
  Account a;
  a.id = r.Int64(0, 0);
  a.userName = r.Text(0, 1);
  a.displayName = r.Text(0, 2);
  a.kind = static_cast<AccountKind>(r.Int64(0, 3));
  a.fbId = r.IsNull(0, 4) ? std::string() : r.Text(0, 4);
  a.passwordHash = r.Text(0, 5);
  a.cash = r.Int64(0, 6);
  return a;
}

std::optional<Account> OneAccount(const PgResult& r) {
  if (r.Rows() == 0) return std::nullopt;
  return RowToAccount(r);
}

}  // namespace

std::optional<Account> PgAccountStore::FindByName(std::string_view userName) {
  if (!PgConnection::CanHold(userName)) return std::nullopt;
  return OneAccount(db_.Exec(std::string("SELECT ") + kColumns + " FROM accounts WHERE " + kSameName, {userName}));
}

std::optional<Account> PgAccountStore::FindById(std::int64_t id) {
  return OneAccount(db_.Exec(std::string("SELECT ") + kColumns + " FROM accounts WHERE id = $1", {id}));
}

bool PgAccountStore::NameTaken(std::string_view userName) {
  if (!PgConnection::CanHold(userName)) return false;
  return db_.Exec(std::string("SELECT 1 FROM accounts WHERE ") + kSameName, {userName}).Rows() > 0;
}

bool PgAccountStore::FbIdLinked(std::string_view fbId) {
  if (!PgConnection::CanHold(fbId)) return false;
  return db_.Exec("SELECT 1 FROM accounts WHERE fb_id = $1", {fbId}).Rows() > 0;
}

// Fills in account.id only on Created. An empty fbId is stored as NULL, since NULLs do not clash
// in a unique index and many accounts can then stay unlinked.
AccountStore::CreateResult PgAccountStore::Create(Account& account) {
  if (account.cash < 0) throw std::invalid_argument("a purse cannot be negative");
  const auto now =
      std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch());
  // One statement: a name or Facebook id that another server stores at the same moment makes
  // this insert wait for it and then do nothing.
  const auto inserted = db_.Exec(
      "INSERT INTO accounts (user_name, display_name, kind, fb_id, password_hash, cash, created_at) "
      "VALUES ($1, $2, $3, $4, $5, $6, $7) ON CONFLICT DO NOTHING RETURNING id",
      {std::string_view(account.userName), std::string_view(account.displayName),
       static_cast<std::int64_t>(account.kind),
       account.fbId.empty() ? PgParam(std::nullopt) : PgParam(std::string_view(account.fbId)),
       std::string_view(account.passwordHash), account.cash, static_cast<std::int64_t>(now.count())});
  if (inserted.Rows() == 1) {
    account.id = inserted.Int64(0, 0);
    return CreateResult::Created;
  }
  // No row came back, so something clashed, and these lookups find out what. The name goes first:
  // when both clash, the caller gets NameTaken.
  if (NameTaken(account.userName)) return CreateResult::NameTaken;
  if (!account.fbId.empty() && FbIdLinked(account.fbId)) return CreateResult::FbIdLinked;
  throw std::runtime_error("the account was refused as a duplicate of one that has gone since");
}

bool PgAccountStore::SetCash(std::int64_t id, std::int64_t cash) {
  if (cash < 0) throw std::invalid_argument("a purse cannot be negative");
  // PostgreSQL counts matched rows, so setting the amount the purse already holds still returns
  // true.
  return db_.Exec("UPDATE accounts SET cash = $1 WHERE id = $2", {cash, id}).Changed() == 1;
}

// Changes the purse only if the result stays between 0 and the int64 maximum. For amount -30 the
// purse must hold at least 30: 50 becomes 20, while 20 matches no row. An empty result therefore
// means either no such account or a refused amount.
std::optional<std::int64_t> PgAccountStore::AddCash(std::int64_t id, std::int64_t amount) {
  constexpr auto kMax = std::numeric_limits<std::int64_t>::max();
  // The lowest int64 has no positive counterpart, so -amount below would overflow.
  if (amount == std::numeric_limits<std::int64_t>::min()) return std::nullopt;
  // One statement: the row lock it takes makes a second server's change wait and then add to
  // this one's result, so no change is lost or counted twice.
  const auto r =
      db_.Exec("UPDATE accounts SET cash = cash + $2 WHERE id = $1 AND cash >= $3 AND cash <= $4 RETURNING cash",
               {id, amount, amount < 0 ? -amount : std::int64_t{0}, amount > 0 ? kMax - amount : kMax});
  if (r.Rows() == 0) return std::nullopt;
  return r.Int64(0, 0);
}

}  // namespace server
