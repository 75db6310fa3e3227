/*
 * Makes sure an account signs in on one server at a time among those sharing a store, and passes
 * the other servers' notices on. A sign-in awaits Claim(), then calls Hold() on success or
 * Release() on failure; SignedOut() later ends a held claim. The link's callbacks arrive on
 * another thread and are posted to the network thread, where held_ and claiming_ live without a
 * lock.
 */
#include "server/presence.hpp"

#include <openssl/rand.h>

#include <asio/co_spawn.hpp>
#include <asio/detached.hpp>
#include <asio/post.hpp>

#include "server/log.hpp"
#include "server/session.hpp"
#include "server/session_registry.hpp"
#include "server/store/database.hpp"
#include "server/store/pg_presence_link.hpp"
#include "server/store/store_location.hpp"

namespace server {
namespace {

// Eight random bytes become 16 hex digits, high half first: 0x3f gives "3f". A failure throws out
// of the constructor of Presence.
std::string RandomServerId() {
  std::uint8_t bytes[8];
  if (RAND_bytes(bytes, sizeof bytes) != 1) throw std::runtime_error("no random bytes for the server id");
  static constexpr char kHex[] = "0123456789abcdef";
  std::string id;
  for (auto b : bytes) {
    id += kHex[b >> 4];
    id += kHex[b & 15];
  }
  return id;
}

}  // namespace

Presence::Presence(asio::io_context& io, Database& database, SessionRegistry& sessions, Log& log)
    : io_(io), database_(database), sessions_(sessions), log_(log), serverId_(RandomServerId()) {}

Presence::~Presence() { Stop(); }

void Presence::Start(const StoreLocation& store, const std::string& address) {
  if (!store.IsPostgres()) return;
  shared_ = true;
  link_ = std::make_unique<PgPresenceLink>(
      store.Url(), serverId_, address, [this](const StoreNotice& n) { Received(n); },
      [this](const std::string& text) { log_.Warning("presence: " + text); },
      [this] { asio::post(io_, [this] { ClaimAgain(); }); });
  link_->Start();
  log_.Info("this server is " + serverId_ + " among the servers of the store");
}

void Presence::Stop() {
  if (link_) link_->Stop();
  link_.reset();
}

// fetch_add returns the count before this notice: at 9999 it is let in as the 10000th, at 10000
// the addition is undone and the notice is dropped.
void Presence::Received(const StoreNotice& notice) {
  // On the link's thread: to the network thread, within a bound.
  if (waiting_.fetch_add(1) >= MaxWaiting) {
    waiting_.fetch_sub(1);
    return;
  }
  log_.Debug("presence: notice \"" + notice.Text() + "\" from another server");
  asio::post(io_, [this, notice] {
    // The place is given back before the handlers run, so a handler that throws does not keep it
    // taken.
    waiting_.fetch_sub(1);
    for (const auto& h : handlers_) h(notice);
  });
}

asio::awaitable<std::optional<std::int64_t>> Presence::Claim(std::int64_t account) {
  if (auto s = sessions_.FindByAccount(account); s && !s->Stopped()) co_return std::nullopt;
  if (claiming_.contains(account)) co_return std::nullopt;
  const std::int64_t claim = nextClaim_++;
  if (!shared_) co_return claim;
  // During the wait for the store a second sign-in of the account can run, and no session is
  // registered yet for the check above to find. This mark refuses it.
  claiming_.insert(account);
  bool claimed = false;
  try {
    auto run = database_.Run(
        [account, claim, id = serverId_](Store& store) { return store.Presence().Claim(account, id, claim); });
    claimed = co_await std::move(run);
  } catch (...) {
    // Without this a failed query would leave the account refused on this server until a restart.
    claiming_.erase(account);
    throw;
  }
  claiming_.erase(account);
  if (!claimed) co_return std::nullopt;
  co_return claim;
}

void Presence::ClaimAgain() {
  const auto held = held_;  // sessions may close meanwhile
  for (const auto& [account, claim] : held) {
    // One coroutine per account, each reusing its old claim number, so a failed query is logged
    // and leaves the other accounts' claims going.
    asio::co_spawn(
        io_,
        [this, account = account, claim = claim]() -> asio::awaitable<void> {
          try {
            auto run = database_.Run(
                [account, claim, id = serverId_](Store& store) { return store.Presence().Claim(account, id, claim); });
            if (co_await std::move(run)) co_return;
            // Looked up only after the wait, since the session may have ended during it.
            if (auto s = sessions_.FindByAccount(account); s && !s->Stopped()) {
              log_.Warning("account " + std::to_string(account) +
                           " signed in on another server while this one was taken for dead; closing it here");
              s->Stop("signed in on another server");
            }
          } catch (const std::exception& e) {
            log_.Error("claiming account " + std::to_string(account) + " again failed: " + e.what());
          }
        },
        asio::detached);
  }
}

void Presence::Hold(std::int64_t account, std::int64_t claim) { held_[account] = claim; }

void Presence::Release(std::int64_t account, std::int64_t claim) {
  if (!shared_) return;
  asio::co_spawn(
      io_,
      [this, account, claim]() -> asio::awaitable<void> {
        try {
          auto run = database_.Run([account, claim, id = serverId_](Store& store) {
            store.Presence().Release(account, id, claim);
            return 0;
          });
          co_await std::move(run);
        } catch (const std::exception& e) {
          // The row stays until this server stops beating; the account is refused elsewhere
          // until then.
          log_.Error("removing the presence of account " + std::to_string(account) + " failed: " + e.what());
        }
      },
      asio::detached);
}

void Presence::SignedOut(std::int64_t account) {
  const auto it = held_.find(account);
  if (it == held_.end()) return;
  const auto claim = it->second;
  // Erased before the release, so that a later ClaimAgain() does not take the account back and a
  // second call finds nothing to do.
  held_.erase(it);
  Release(account, claim);
}

}  // namespace server
