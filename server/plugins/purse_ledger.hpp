#pragma once
#include <asio/awaitable.hpp>
#include <cstdint>
#include <optional>
#include <unordered_map>

#include "server/plugins/purse_book.hpp"
#include "server/server_context.hpp"

namespace server {

// The purses the server vouches for, one PurseBook per account that is signed in or still has a
// race to settle or a report waiting; the store holds the rest. Every change is written through to
// the store (LedgerStore) in the order it was made. Network thread only.
class PurseLedger {
 public:
  PurseLedger(ServerContext& context, const PurseBook::Rules& rules);

  // At sign-in: the account's purse as the ledger holds it, read from the store when the ledger
  // does not hold the account yet. Throws what the store throws.
  asio::awaitable<std::int64_t> Open(std::int64_t accountId);
  // At sign-out: the account is let go once nothing of it lives only in memory.
  void Close(std::int64_t accountId);

  // A purse the signed-in client reports (UpdateCash), from connection `connection` for the log.
  // Decided at once; completes when the store has what was decided, so the connection's next
  // answer comes after it.
  asio::awaitable<void> Claim(std::int64_t accountId, std::uint16_t connection, std::int64_t purse);
  // The account rides in a race that has just started: the fee leaves its purse. Returns what it paid.
  std::int64_t EnterRace(std::int64_t accountId, std::int64_t fee);
  // A race the account rode in has settled with `prize` for it (0 for none).
  void Settle(std::int64_t accountId, std::int64_t prize);
  // The store charged a purchase to the purse itself (the horse shop).
  void Spent(std::int64_t accountId, std::int64_t price);

  // For tests and the log: the purse held for an account the ledger holds.
  std::optional<std::int64_t> Purse(std::int64_t accountId) const;

 private:
  struct Entry {
    PurseBook book;
    bool signedIn = false;
    int writes = 0;                // writes to the store not done yet
    std::uint16_t connection = 0;  // of the last claim, whose log budget a held claim's outcome counts on
  };

  void Report(std::int64_t accountId, std::uint16_t connection, std::int64_t purse, const PurseBook::Result& result);
  // Writes the entry's record to the store in the background.
  void Persist(std::int64_t accountId, Entry& entry);
  // Writes are started (queued on the database thread) in the order they are made.
  asio::awaitable<void> Write(std::int64_t accountId, PurseRecord record);
  void ForgetIfIdle(std::int64_t accountId);

  ServerContext& context_;
  PurseBook::Rules rules_;
  std::unordered_map<std::int64_t, Entry> entries_;
};

}  // namespace server
