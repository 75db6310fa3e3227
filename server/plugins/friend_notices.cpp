/*
 * Carries friend events between servers that share a store, with one queue and one coroutine for
 * each direction. Publish and Received append to their queue and start its coroutine only when
 * none is running; the coroutine finishes one notice before it takes the next, which keeps the
 * order. Before a session here is told anything, Deliver reads the account and its friends or the
 * request from the store, so a notice that no longer holds is passed over.
 */
#include "server/plugins/friend_notices.hpp"

#include <asio/co_spawn.hpp>
#include <asio/detached.hpp>

#include "net/friend_subjects.hpp"
#include "net/message_writer.hpp"
#include "server/log.hpp"
#include "server/plugins/friend_plugin.hpp"
#include "server/presence.hpp"
#include "server/server_context.hpp"
#include "server/session.hpp"
#include "server/session_registry.hpp"
#include "server/store/database.hpp"

namespace server {
namespace {

using net::FriendSubjects;
using Kind = StoreNotice::Kind;

std::string InfoOfEntry(const FriendStore::Entry& e) { return FriendPlugin::InfoOf(e.id, e.displayName, e.fbId); }

}  // namespace

FriendNotices::FriendNotices(ServerContext& context, std::size_t maxFriends)
    : context_(context), maxFriends_(maxFriends) {}

// A session that is still registered but has stopped counts as absent.
bool FriendNotices::Here(std::int64_t account) const {
  const auto s = context_.sessions.FindByAccount(account);
  return s && !s->Stopped();
}

void FriendNotices::Publish(Kind kind, std::int64_t first, std::int64_t second) {
  if (!context_.presence.Shared()) return;
  if (outgoing_.size() >= MaxWaiting) {
    // Logs the first drop and then one in a thousand (counts 0, 1000, 2000), so that a long jam
    // does not flood the log.
    if (droppedOut_++ % 1000 == 0) context_.log.Warning("friend notices to other servers dropped: too many waiting");
    return;
  }
  outgoing_.push_back({kind, context_.presence.ServerId(), first, second});
  context_.log.Debug("friend notice \"" + outgoing_.back().Text() + "\" to the other servers");
  // The running sender goes on until the queue is empty, so it takes this notice too.
  if (sending_) return;
  sending_ = true;
  asio::co_spawn(context_.io, SendAll(), asio::detached);
}

asio::awaitable<void> FriendNotices::SendAll() {
  while (!outgoing_.empty()) {
    // Leaves the queue before the wait; a notice that fails is logged and not tried again.
    const StoreNotice notice = std::move(outgoing_.front());
    outgoing_.pop_front();
    try {
      auto send = context_.database.Run([notice](Store& store) {
        store.Presence().Publish(notice);
        return 0;
      });
      co_await std::move(send);
    } catch (const std::exception& e) {
      context_.log.Error("sending a friend notice to the other servers failed: " + std::string(e.what()));
    }
  }
  // Nothing suspends between finding the queue empty and this line, so on the one network thread
  // no Publish can slip in and leave its notice without a sender.
  sending_ = false;
}

void FriendNotices::Received(const StoreNotice& notice) {
  // What this server sent comes back to it too; its own sessions had it already.
  if (notice.origin == context_.presence.ServerId() || notice.kind == Kind::Pushed) return;
  if (incoming_.size() >= MaxWaiting) {
    if (droppedIn_++ % 1000 == 0) context_.log.Warning("friend notices from other servers dropped: too many waiting");
    return;
  }
  incoming_.push_back(notice);
  if (delivering_) return;
  delivering_ = true;
  asio::co_spawn(context_.io, DeliverAll(), asio::detached);
}

asio::awaitable<void> FriendNotices::DeliverAll() {
  while (!incoming_.empty()) {
    const StoreNotice notice = std::move(incoming_.front());
    incoming_.pop_front();
    // Caught for each notice: an exception that left the loop would leave delivering_ set, and no
    // later notice would start a delivery.
    try {
      co_await Deliver(notice);
    } catch (const std::exception& e) {
      context_.log.Error("delivering a friend notice from another server failed: " + std::string(e.what()));
    }
  }
  delivering_ = false;
}

asio::awaitable<void> FriendNotices::Deliver(const StoreNotice& notice) {
  switch (notice.kind) {
    case Kind::SignedIn:
    case Kind::SignedOut: {
      // A player who is here now (back from a server that died) is not shown gone.
      if (notice.kind == Kind::SignedOut && Here(notice.first)) co_return;
      auto read = context_.database.Run([id = notice.first, limit = maxFriends_](Store& store) {
        return std::make_pair(store.Friends().FindById(id), store.Friends().FriendsOf(id, limit));
      });
      const auto [who, friends] = co_await std::move(read);
      if (!who) co_return;
      net::MessageWriter w;
      if (notice.kind == Kind::SignedIn) {
        w.WriteString(InfoOfEntry(*who));
      } else {
        w.WriteString(std::to_string(who->id));
      }
      for (const auto& f : friends) {
        // Looked up after the read, since friends may have come or gone while it ran.
        if (auto s = context_.sessions.FindByAccount(f.id); s && !s->Stopped()) {
          s->Send(notice.kind == Kind::SignedIn ? FriendSubjects::FriendLoggedIn : FriendSubjects::FriendLoggedOut, w);
        }
      }
      co_return;
    }
    case Kind::Pushed: co_return;  // the push service's
    case Kind::FriendRequest:
    case Kind::FriendAccepted: {
      // first asked second / first accepted second's request: second is the one told.
      if (!Here(notice.second)) co_return;
      const bool request = notice.kind == Kind::FriendRequest;
      auto read = context_.database.Run([request, a = notice.first, b = notice.second](Store& store) {
        // The store decides: a request answered since the notice was written is no longer open,
        // and then nobody is told.
        const bool holds = request ? store.Friends().RequestOpen(a, b) : store.Friends().AreFriends(a, b);
        return holds ? store.Friends().FindById(a) : std::nullopt;
      });
      const auto who = co_await std::move(read);
      if (!who) co_return;
      // Looked up again, because the session found before the read may have ended during it.
      const auto s = context_.sessions.FindByAccount(notice.second);
      if (!s || s->Stopped()) co_return;
      net::MessageWriter w;
      w.WriteString(InfoOfEntry(*who));
      if (request) {
        s->Send(FriendSubjects::FriendRequest, w);
      } else {
        w.WriteBool(true);
        s->Send(FriendSubjects::AcceptRequestSuccess, w);
      }
      co_return;
    }
  }
}

}  // namespace server
