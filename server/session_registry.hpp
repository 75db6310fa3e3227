#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>

#include "server/account.hpp"

namespace server {

class Dispatcher;
class Session;

// The live sessions by connection id, and which session each signed-in account is bound to.
// An account is signed in on at most one connection. Network thread only.
class SessionRegistry {
 public:
  enum class SignInResult { SignedIn, AlreadyHere, SignedInElsewhere, SessionClosed };

  explicit SessionRegistry(Dispatcher& dispatcher) : dispatcher_(dispatcher) {}

  // A free connection id (1-65535), or nothing when all are in use.
  std::optional<std::uint16_t> AllocateId();
  void Add(const std::shared_ptr<Session>& session);
  // Signs the session out (if signed in) and forgets it.
  void Remove(Session& session);

  std::shared_ptr<Session> Find(std::uint16_t id) const;
  std::shared_ptr<Session> FindByAccount(std::int64_t accountId) const;
  std::size_t Count() const { return sessions_.size(); }
  void ForEach(const std::function<void(Session&)>& f) const;

  // Binds `account` to `session`; the session must not be signed in to another account.
  SignInResult SignIn(Session& session, SignedInAccount account);
  // Unbinds the session's account, telling the plug-ins first. Nothing if not signed in.
  void SignOut(Session& session);

 private:
  Dispatcher& dispatcher_;
  std::unordered_map<std::uint16_t, std::weak_ptr<Session>> sessions_;
  std::unordered_map<std::int64_t, std::uint16_t> accounts_;
  std::uint16_t nextId_ = 1;
};

}  // namespace server
