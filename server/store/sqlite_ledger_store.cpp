/*
 * Loads and saves an account's purse together with its allowance, reward day and video counters.
 * The purse lives in accounts and the rest in purse_ledger, so Load joins the tables and Save
 * writes both in one transaction.
 */
#include "server/store/sqlite_ledger_store.hpp"

#include <sqlite3.h>

#include <stdexcept>

#include "server/store/sqlite_statement.hpp"
#include "server/store/sqlite_transaction.hpp"

namespace server {

// The LEFT JOIN keeps an account that has no ledger row yet, with zeros for the missing values;
// nullopt means the account itself is absent. The column order must match the fields of
// PurseRecord.
std::optional<PurseRecord> SqliteLedgerStore::Load(std::int64_t accountId) {
  SqliteStatement st(db_,
                     "SELECT a.cash, COALESCE(l.allowance, 0), COALESCE(l.last_reward_day, 0), "
                     "COALESCE(l.video_window_start, 0), COALESCE(l.videos_in_window, 0) "
                     "FROM accounts a LEFT JOIN purse_ledger l ON l.account_id = a.id WHERE a.id = ?1");
  st.Bind(1, accountId);
  if (!st.Step()) return std::nullopt;
  return PurseRecord{st.Int64(0), st.Int64(1), st.Int64(2), st.Int64(3), static_cast<std::int32_t>(st.Int64(4))};
}

bool SqliteLedgerStore::Save(std::int64_t accountId, const PurseRecord& record) {
  if (record.purse < 0 || record.allowance < 0) throw std::invalid_argument("a purse or allowance cannot be negative");
  SqliteTransaction tx(db_);
  SqliteStatement cash(db_, "UPDATE accounts SET cash = ?1 WHERE id = ?2");
  cash.Bind(1, record.purse).Bind(2, accountId);
  cash.Run();
  // SQLite counts matched rows even when the value stays the same, so anything but 1 means there
  // is no such account.
  if (sqlite3_changes(db_) != 1) return false;
  // Creates the ledger row on the first save and replaces its values on later ones.
  SqliteStatement rest(
      db_,
      "INSERT INTO purse_ledger (account_id, allowance, last_reward_day, video_window_start, "
      "videos_in_window) VALUES (?1, ?2, ?3, ?4, ?5) ON CONFLICT (account_id) DO UPDATE SET "
      "allowance = excluded.allowance, last_reward_day = excluded.last_reward_day, "
      "video_window_start = excluded.video_window_start, videos_in_window = excluded.videos_in_window");
  rest.Bind(1, accountId)
      .Bind(2, record.allowance)
      .Bind(3, record.lastRewardDay)
      .Bind(4, record.videoWindowStart)
      .Bind(5, static_cast<std::int64_t>(record.videosInWindow));
  rest.Run();
  tx.Commit();
  return true;
}

}  // namespace server
