#pragma once
#include <string>

#include "net/failure_codes.hpp"
#include "net/tags.hpp"
#include "server/log.hpp"
#include "server/plugins/horse_shop.hpp"
#include "server/plugins/login_throttle.hpp"
#include "server/plugins/plugin.hpp"
#include "server/server_context.hpp"

namespace server {

class PurseLedger;

using net::AddUserFailedCodes;
using net::LoginFailedCodes;

// The login plug-in (tags 0-255): accounts, sign-in and sign-out, and the purse, which the
// ledger vouches for (a client's report is only a claim).
//
// Passwords arrive RSA-OAEP encrypted; they are decrypted and hashed on the worker pool and only
// the salted hash is stored. A ciphertext that does not decrypt is answered exactly like a wrong
// password, and an unknown name costs the same hash as a known one.
class LoginPlugin : public Plugin {
 public:
  LoginPlugin(ServerContext& context, PurseLedger& ledger);

  std::uint8_t Number() const override { return net::Tags::Login; }
  std::string_view Name() const override { return "login"; }
  bool MayLogPayload() const override { return false; }  // payloads carry encrypted passwords
  std::span<const std::uint16_t> HandledTags() const override;
  asio::awaitable<void> Handle(Session& session, const net::Message& message) override;
  // The ledger lets the account go and its presence among the servers that share the store goes.
  void OnSignedOut(Session& session, const SignedInAccount& account) override;

  // For other ways of proving a password (the push channel's tokens): the same throttle, and the
  // hash an unknown name is checked against.
  LoginThrottle& Throttle() { return throttle_; }
  const std::string& DummyHash() const { return dummyHash_; }

 private:
  asio::awaitable<void> LoginUser(Session& session, const net::Message& message);
  asio::awaitable<void> AddUser(Session& session, const net::Message& message);
  void LogoutUser(Session& session);
  asio::awaitable<void> UpdateCash(Session& session, const net::Message& message);
  std::int64_t StartingCash(AccountKind kind) const;
  // A line caused by what the client sent, within that client's budget of lines.
  void Note(const Session& session, Log::Level level, const std::string& text);

  ServerContext& context_;
  PurseLedger& ledger_;
  LoginThrottle throttle_;
  HorseShop shop_;
  // Verified against when the name is unknown, so both cases take the same time.
  std::string dummyHash_;
};

}  // namespace server
