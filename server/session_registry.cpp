/*
 * Keeps the id map, the account map, the idle list and the per-host counts in step as sessions
 * come, sign in or out, and go. MarkUnsigned and MarkSigned are the one pair that changes the idle
 * list's membership and the counts, with Entry::idle telling which state a session is in. Entries
 * hold weak pointers, so being registered does not keep a session alive, and lookups can return
 * null for an id still in the map.
 */
#include "server/session_registry.hpp"

#include <cassert>

#include "server/plugins/dispatcher.hpp"
#include "server/session.hpp"

namespace server {

// Searches onward from the last id given out, so a freed id is not reused at once. After 65535
// comes 1, so 0 is never returned. The id is not reserved until Add() stores it.
std::optional<std::uint16_t> SessionRegistry::AllocateId() {
  for (int tries = 0; tries < 65535; ++tries) {
    const std::uint16_t id = nextId_;
    nextId_ = nextId_ == 65535 ? 1 : static_cast<std::uint16_t>(nextId_ + 1);
    if (!sessions_.contains(id)) return id;
  }
  return std::nullopt;
}

void SessionRegistry::MarkUnsigned(std::uint16_t id, Entry& entry) {
  if (entry.idle) return;
  entry.idle = unsignedByIdle_.insert(unsignedByIdle_.end(), id);
  ++unsignedPerHost_[entry.host];
}

// Also used by Remove() to drop a departing session from the idle list. A host's count goes 2, 1,
// then its entry is erased, so the map does not grow with every address seen.
void SessionRegistry::MarkSigned(Entry& entry) {
  if (!entry.idle) return;
  unsignedByIdle_.erase(*entry.idle);
  entry.idle.reset();
  auto it = unsignedPerHost_.find(entry.host);
  if (it != unsignedPerHost_.end() && --it->second <= 0) unsignedPerHost_.erase(it);
}

void SessionRegistry::Add(const std::shared_ptr<Session>& session) {
  assert(!sessions_.contains(session->Id()) && "connection id in use");
  Entry& entry = sessions_[session->Id()];
  entry.session = session;
  entry.host = session->PeerHost();
  if (!session->Account()) MarkUnsigned(session->Id(), entry);
}

void SessionRegistry::Remove(Session& session) {
  SignOut(session);
  auto it = sessions_.find(session.Id());
  if (it == sessions_.end()) return;
  MarkSigned(it->second);
  sessions_.erase(it);
}

void SessionRegistry::Touch(Session& session) {
  auto it = sessions_.find(session.Id());
  if (it == sessions_.end() || !it->second.idle) return;
  // Splicing moves the node itself, so the iterator kept in the entry stays valid.
  unsignedByIdle_.splice(unsignedByIdle_.end(), unsignedByIdle_, *it->second.idle);
}

std::shared_ptr<Session> SessionRegistry::Find(std::uint16_t id) const {
  auto it = sessions_.find(id);
  return it == sessions_.end() ? nullptr : it->second.session.lock();
}

std::shared_ptr<Session> SessionRegistry::FindByAccount(std::int64_t accountId) const {
  auto it = accounts_.find(accountId);
  return it == accounts_.end() ? nullptr : Find(it->second);
}

void SessionRegistry::ForEach(const std::function<void(Session&)>& f) const {
  // Copy first: f may stop sessions, which removes them from the map.
  std::vector<std::shared_ptr<Session>> live;
  live.reserve(sessions_.size());
  for (const auto& [id, entry] : sessions_) {
    if (auto s = entry.session.lock()) live.push_back(std::move(s));
  }
  for (auto& s : live) f(*s);
}

int SessionRegistry::UnsignedFrom(const std::string& host) const {
  auto it = unsignedPerHost_.find(host);
  return it == unsignedPerHost_.end() ? 0 : it->second;
}

std::shared_ptr<Session> SessionRegistry::LongestIdleUnsigned() const {
  for (std::uint16_t id : unsignedByIdle_) {
    // A session whose stop is decided but not complete is still listed; returning it would make no
    // new room.
    if (auto s = Find(id); s && !s->Stopped()) return s;
  }
  return nullptr;
}

SessionRegistry::SignInResult SessionRegistry::SignIn(Session& session, SignedInAccount account) {
  auto entry = sessions_.find(session.Id());
  if (session.Stopped() || entry == sessions_.end()) return SignInResult::SessionClosed;
  if (session.Account()) {
    assert(session.Account()->id == account.id && "sign the session out of its account first");
    return SignInResult::AlreadyHere;
  }
  if (auto it = accounts_.find(account.id); it != accounts_.end() && it->second != session.Id()) {
    return SignInResult::SignedInElsewhere;
  }
  // Bound before the plug-ins are told, so FindByAccount() already finds the session during the
  // notification.
  accounts_[account.id] = session.Id();
  session.SetAccount(std::move(account));
  MarkSigned(entry->second);
  dispatcher_.NotifySignedIn(session);
  return SignInResult::SignedIn;
}

void SessionRegistry::SignOut(Session& session) {
  if (!session.Account()) return;
  // A copy, because SetAccount() below clears the original while the id is still needed.
  const SignedInAccount account = *session.Account();
  dispatcher_.NotifySignedOut(session, account);
  if (auto it = accounts_.find(account.id); it != accounts_.end() && it->second == session.Id()) accounts_.erase(it);
  session.SetAccount(std::nullopt);
  // A stopped session is not put back among the unsigned, where it would count against its host.
  if (auto entry = sessions_.find(session.Id()); entry != sessions_.end() && !session.Stopped()) {
    MarkUnsigned(session.Id(), entry->second);
  }
}

}  // namespace server
