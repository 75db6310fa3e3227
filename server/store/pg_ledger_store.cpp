/*
 * Reads and writes one account's money record across two tables: the purse sits in accounts, the
 * other four values in purse_ledger. Load joins them into one PurseRecord, and Save writes both in
 * one transaction, so that neither changes without the other.
 */
#include "server/store/pg_ledger_store.hpp"

#include <stdexcept>

#include "server/store/pg_connection.hpp"

namespace server {

std::optional<PurseRecord> PgLedgerStore::Load(std::int64_t accountId) {
  // The LEFT JOIN keeps an account that has no purse_ledger row yet, and coalesce turns its
  // missing values into 0. No row at all means there is no such account.
  const auto r = db_.Exec(
      "SELECT a.cash, coalesce(l.allowance, 0), coalesce(l.last_reward_day, 0), "
      "coalesce(l.video_window_start, 0), coalesce(l.videos_in_window, 0) "
      "FROM accounts a LEFT JOIN purse_ledger l ON l.account_id = a.id WHERE a.id = $1",
      {accountId});
  if (r.Rows() == 0) return std::nullopt;
  return PurseRecord{r.Int64(0, 0), r.Int64(0, 1), r.Int64(0, 2), r.Int64(0, 3),
                     static_cast<std::int32_t>(r.Int64(0, 4))};
}

bool PgLedgerStore::Save(std::int64_t accountId, const PurseRecord& record) {
  if (record.purse < 0 || record.allowance < 0) throw std::invalid_argument("a purse or allowance cannot be negative");
  PgConnection::Transaction tx(db_);
  // An unknown account ends the call here, before the ledger is touched.
  if (db_.Exec("UPDATE accounts SET cash = $1 WHERE id = $2", {record.purse, accountId}).Changed() != 1) return false;
  db_.Exec(
      "INSERT INTO purse_ledger (account_id, allowance, last_reward_day, video_window_start, videos_in_window) "
      "VALUES ($1, $2, $3, $4, $5) ON CONFLICT (account_id) DO UPDATE SET "
      "allowance = excluded.allowance, last_reward_day = excluded.last_reward_day, "
      "video_window_start = excluded.video_window_start, videos_in_window = excluded.videos_in_window",
      {accountId, record.allowance, record.lastRewardDay, record.videoWindowStart,
       static_cast<std::int64_t>(record.videosInWindow)});
  tx.Commit();
  return true;
}

}  // namespace server
