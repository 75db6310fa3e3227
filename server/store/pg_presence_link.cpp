/*
 * Keeps one server's heartbeat going and passes on notices over a single database connection.
 * Start connects and beats on the caller's thread, then Run takes the connection over, alternating
 * between a Tick about once a second and short waits on the socket. An exception in the loop
 * discards the connection, and a later Tick opens a new one. Stop joins the thread before it uses
 * the connection itself, so the two threads never work on it at the same time.
 */
#include "server/store/pg_presence_link.hpp"

#include <poll.h>

#include <chrono>
#include <stdexcept>

#include "server/store/pg_connection.hpp"
#include "server/store/pg_presence_store.hpp"

namespace server {
namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kBeatEvery = std::chrono::seconds(1);
// How long the thread waits on the socket at a time, so Stop() is seen soon.
constexpr auto kWaitAtMost = std::chrono::milliseconds(200);

}  // namespace

PgPresenceLink::PgPresenceLink(std::string url, std::string serverId, std::string address, Deliver deliver,
                               Report report, Revived revived)
    : url_(std::move(url)),
      serverId_(std::move(serverId)),
      address_(std::move(address)),
      deliver_(std::move(deliver)),
      report_(std::move(report)),
      revived_(std::move(revived)) {}

PgPresenceLink::~PgPresenceLink() { Stop(); }

// connection_ is set only once LISTEN has succeeded, so a throw on the way leaves it null and the
// next Tick starts afresh. The channel's name is joined into the statement because LISTEN takes no
// parameters.
void PgPresenceLink::Connect() {
  connection_.reset();
  auto c = std::make_unique<PgConnection>(url_);
  channel_ = PgPresenceStore::Channel(*c);
  c->ExecScript(("LISTEN \"" + channel_ + "\"").c_str());
  connection_ = std::move(c);
}

void PgPresenceLink::Start() {
  Connect();
  PgPresenceStore::Beat(*connection_, serverId_, address_);
  thread_ = std::thread([this] { Run(); });
}

void PgPresenceLink::Stop() {
  if (!thread_.joinable()) return;
  stopping_ = true;
  // The row may be removed only after the join: a beat still to come would insert it again.
  thread_.join();
  try {
    if (!connection_ || connection_->Lost()) Connect();
    PgPresenceStore::Leave(*connection_, serverId_);
  } catch (const std::exception& e) {
    report_(std::string("could not remove this server's presence (the others drop it within seconds): ") + e.what());
  }
  connection_.reset();
}

void PgPresenceLink::Tick() {
  if (!connection_ || connection_->Lost()) Connect();
  // Start already made the row, so an insert here means it was deleted since.
  if (PgPresenceStore::Beat(*connection_, serverId_, address_)) {
    report_("the other servers took this one for dead; its players are claimed again");
    if (revived_) revived_();
  }
  PgPresenceStore::ReapDead(*connection_, serverId_);
}

void PgPresenceLink::Run() {
  auto nextBeat = Clock::now() + kBeatEvery;
  auto windowStart = Clock::now();
  int delivered = 0;
  long dropped = 0;
  while (!stopping_) {
    try {
      if (Clock::now() >= nextBeat) {
        nextBeat = Clock::now() + kBeatEvery;
        Tick();
        if (failing_) report_("the database is reachable again");
        failing_ = false;
      }
      if (!connection_) {
        std::this_thread::sleep_for(kWaitAtMost);
        continue;
      }
      pollfd fd{connection_->Socket(), POLLIN, 0};
      // With 50 ms left until the beat the wait is 50 ms, with 700 ms it is 200 ms, and an overdue
      // beat gives 0, since a negative timeout would make poll wait without end.
      const auto wait = std::min<Clock::duration>(kWaitAtMost, std::max<Clock::duration>(nextBeat - Clock::now(), {}));
      // What arrived while the heartbeat's statements ran waits in the connection already.
      if (::poll(&fd, 1, static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(wait).count())) > 0 &&
          !connection_->ReadInput()) {
        throw std::runtime_error("the listening connection was lost");
      }
      while (auto payload = connection_->NextNotification(channel_)) {
        if (Clock::now() - windowStart >= std::chrono::seconds(1)) {
          if (dropped > 0) report_(std::to_string(dropped) + " notices from other servers dropped (too many at once)");
          windowStart = Clock::now();
          delivered = 0;
          dropped = 0;
        }
        if (delivered >= MaxNoticesPerSecond) {
          ++dropped;
          continue;
        }
        const auto notice = StoreNotice::Parse(*payload);
        if (!notice) continue;  // not ours to understand; never passed on
        ++delivered;
        deliver_(*notice);
      }
    } catch (const std::exception& e) {
      if (!failing_) report_(std::string("heartbeat or notices failed (trying again every second): ") + e.what());
      failing_ = true;
      connection_.reset();
      nextBeat = Clock::now() + kBeatEvery;
      // Five waits of 200 ms make up the one-second pause, yet Stop is held up by one of them at
      // most.
      for (int i = 0; i < 5 && !stopping_; ++i) std::this_thread::sleep_for(kWaitAtMost);
    }
  }
}

}  // namespace server
