#pragma once
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>

#include "server/store/account.hpp"

namespace server {

class Dispatcher;
class Session;

// The live sessions by connection id, and which session each signed-in account is bound to.
// An account is signed in on at most one connection. It also keeps the sessions that have not
// signed in in the order they were last heard from, and how many there are per address, so that
// a full server can make room by dropping the longest-idle of them. Network thread only.
class SessionRegistry {
 public:
  enum class SignInResult { SignedIn, AlreadyHere, SignedInElsewhere, SessionClosed };

  explicit SessionRegistry(Dispatcher& dispatcher) : dispatcher_(dispatcher) {}

  // A free connection id (1-65535), or nothing when all are in use.
  std::optional<std::uint16_t> AllocateId();
  void Add(const std::shared_ptr<Session>& session);
  // Signs the session out (if signed in) and forgets it.
  void Remove(Session& session);
  // The session sent something: it is now the most recently active of those not signed in.
  void Touch(Session& session);

  std::shared_ptr<Session> Find(std::uint16_t id) const;
  std::shared_ptr<Session> FindByAccount(std::int64_t accountId) const;
  std::size_t Count() const { return sessions_.size(); }
  void ForEach(const std::function<void(Session&)>& f) const;
  // Sessions from `host` (an address without port) that have not signed in.
  int UnsignedFrom(const std::string& host) const;
  // The session not signed in that was heard from least recently, if any.
  std::shared_ptr<Session> LongestIdleUnsigned() const;

  // Binds `account` to `session`; the session must not be signed in to another account.
  SignInResult SignIn(Session& session, SignedInAccount account);
  // Unbinds the session's account, telling the plug-ins first. Nothing if not signed in.
  void SignOut(Session& session);

 private:
  struct Entry {
    std::weak_ptr<Session> session;
    std::string host;
    std::optional<std::list<std::uint16_t>::iterator> idle;  // set while not signed in
  };
  void MarkUnsigned(std::uint16_t id, Entry& entry);
  void MarkSigned(Entry& entry);

  Dispatcher& dispatcher_;
  std::unordered_map<std::uint16_t, Entry> sessions_;
  std::unordered_map<std::int64_t, std::uint16_t> accounts_;
  std::list<std::uint16_t> unsignedByIdle_;  // longest idle first
  std::unordered_map<std::string, int> unsignedPerHost_;
  std::uint16_t nextId_ = 1;
};

}  // namespace server
