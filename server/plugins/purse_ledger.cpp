/*
 * Keeps purse books in memory for the accounts in use and copies their records to the store when
 * they change. Open brings a book in, the other calls reach it by account id, and ForgetIfIdle
 * takes it out again. Claim waits for its own write, while Persist starts one in the background;
 * both raise the entry's count of writes first, and Write lowers it at the end. Write looks the
 * entry up afresh after its wait, because the table may have changed meanwhile.
 */
#include "server/plugins/purse_ledger.hpp"

#include <asio/co_spawn.hpp>
#include <asio/detached.hpp>
#include <stdexcept>
#include <string>

#include "server/log.hpp"
#include "server/store/database.hpp"
#include "server/store/store.hpp"

namespace server {
namespace {

std::string AccountText(std::int64_t id) { return "account " + std::to_string(id); }

}  // namespace

PurseLedger::PurseLedger(ServerContext& context, const PurseBook::Rules& rules) : context_(context), rules_(rules) {}

asio::awaitable<std::int64_t> PurseLedger::Open(std::int64_t accountId) {
  // An entry can outlast its sign-out while a race, a held report or a write is pending. Its book
  // may be ahead of the store, so it is used without reading.
  if (auto it = entries_.find(accountId); it != entries_.end()) {
    it->second.signedIn = true;
    co_return it->second.book.purse();
  }
  auto load = context_.database.Run([accountId](Store& store) { return store.Ledger().Load(accountId); });
  const std::optional<PurseRecord> record = co_await std::move(load);
  if (!record) throw std::runtime_error(AccountText(accountId) + " is not in the store");
  // Another sign-in of the account may have come first while this one read.
  auto [it, added] = entries_.try_emplace(accountId, Entry{PurseBook(rules_, *record)});
  // If another sign-in put an entry there first, try_emplace keeps that one and drops the record
  // read here, so changes made to the book in between are not lost.
  it->second.signedIn = true;
  co_return it->second.book.purse();
}

void PurseLedger::Close(std::int64_t accountId) {
  auto it = entries_.find(accountId);
  if (it == entries_.end()) return;
  it->second.signedIn = false;
  ForgetIfIdle(accountId);
}

asio::awaitable<void> PurseLedger::Claim(std::int64_t accountId, std::uint16_t connection, std::int64_t purse) {
  auto it = entries_.find(accountId);
  if (it == entries_.end()) {
    context_.log.Limited(connection, Log::Level::Error,
                         "UpdateCash for " + AccountText(accountId) + ", which the ledger does not hold; refused");
    co_return;
  }
  it->second.connection = connection;
  const PurseRecord before = it->second.book.stored();
  const PurseBook::Result result = it->second.book.Claim(purse, PurseBook::Clock::now());
  Report(accountId, connection, purse, result);
  // A held report leaves the record as it was, so there is nothing to write.
  if (it->second.book.stored() == before) co_return;
  ++it->second.writes;
  co_await Write(accountId, it->second.book.stored());
}

std::int64_t PurseLedger::EnterRace(std::int64_t accountId, std::int64_t fee) {
  auto it = entries_.find(accountId);
  if (it == entries_.end()) {
    context_.log.Error(AccountText(accountId) + " starts a race but the ledger does not hold it; no fee taken");
    return 0;
  }
  const std::int64_t paid = it->second.book.EnterRace(fee);
  context_.log.Debug(AccountText(accountId) + " paid " + std::to_string(paid) + " to enter a race; purse " +
                     std::to_string(it->second.book.purse()));
  Persist(accountId, it->second);
  return paid;
}

void PurseLedger::Settle(std::int64_t accountId, std::int64_t prize) {
  auto it = entries_.find(accountId);
  if (it == entries_.end()) return;
  // Copied first, since Settle clears the held report when it decides it, and Report needs the
  // amount that was claimed.
  const std::optional<std::int64_t> held = it->second.book.held();
  const PurseBook::Result result = it->second.book.Settle(prize, PurseBook::Clock::now());
  if (held) Report(accountId, it->second.connection, *held, result);
  Persist(accountId, it->second);
  ForgetIfIdle(accountId);
}

void PurseLedger::Spent(std::int64_t accountId, std::int64_t price) {
  auto it = entries_.find(accountId);
  if (it == entries_.end()) return;
  // The store has already taken the price; without this the book's next write would put the old
  // purse back.
  it->second.book.Spend(price);
  Persist(accountId, it->second);
}

std::optional<std::int64_t> PurseLedger::Purse(std::int64_t accountId) const {
  auto it = entries_.find(accountId);
  if (it == entries_.end()) return std::nullopt;
  return it->second.book.purse();
}

void PurseLedger::Report(std::int64_t accountId, std::uint16_t connection, std::int64_t purse,
                         const PurseBook::Result& result) {
  // at() throws for an account that is not held; both callers have just found the entry.
  const std::int64_t now = entries_.at(accountId).book.purse();
  const std::string what = "a purse of " + std::to_string(purse) + " for " + AccountText(accountId);
  switch (result.outcome) {
    case PurseBook::Outcome::Unchanged:
    case PurseBook::Outcome::Spent:
    case PurseBook::Outcome::Credited: context_.log.Debug(what + ": the purse is now " + std::to_string(now)); return;
    case PurseBook::Outcome::Held: context_.log.Debug(what + " waits for its race to settle"); return;
    case PurseBook::Outcome::Clipped:
    case PurseBook::Outcome::Refused: break;
  }
  // A claim decided when its race settles counts on the budget of the connection that made it.
  context_.log.Limited(connection, Log::Level::Warning,
                       "client " + std::to_string(connection) + ": " + what + " refused by " +
                           std::to_string(result.refused) + " that the server cannot explain; the purse stays " +
                           std::to_string(now));
}

void PurseLedger::Persist(std::int64_t accountId, Entry& entry) {
  // Counted before the coroutine starts, so ForgetIfIdle cannot drop the entry while its write is
  // pending. Write gets a copy of the record, which later changes to the book do not touch.
  ++entry.writes;
  asio::co_spawn(context_.io, Write(accountId, entry.book.stored()), asio::detached);
}

asio::awaitable<void> PurseLedger::Write(std::int64_t accountId, PurseRecord record) {
  try {
    auto save =
        context_.database.Run([accountId, record](Store& store) { return store.Ledger().Save(accountId, record); });
    if (!co_await std::move(save))
      context_.log.Error("storing the purse of " + AccountText(accountId) + ": no such account");
  } catch (const std::exception& e) {
    context_.log.Error("storing the purse of " + AccountText(accountId) + " failed: " + e.what());
  }
  // Reached after a failed save too: a count left standing would keep the entry in memory for
  // good.
  if (auto it = entries_.find(accountId); it != entries_.end()) --it->second.writes;
  ForgetIfIdle(accountId);
}

void PurseLedger::ForgetIfIdle(std::int64_t accountId) {
  auto it = entries_.find(accountId);
  if (it == entries_.end()) return;
  const Entry& e = it->second;
  // A pending write is a reason to stay, because an Open that read the store before it landed
  // would start from an old purse.
  if (!e.signedIn && e.writes == 0 && e.book.Idle()) entries_.erase(it);
}

}  // namespace server
