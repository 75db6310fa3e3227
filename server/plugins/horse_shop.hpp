#pragma once
#include <asio/awaitable.hpp>

#include "net/message.hpp"
#include "server/server_context.hpp"

namespace server {

class PurseLedger;
class Session;

// The login plug-in's horse subjects: which horses the signed-in account owns, and buying one.
// The account is always the session's; the price is the server's catalogue price, paid from the
// purse the server holds (the store charges it; the ledger follows).
class HorseShop {
 public:
  HorseShop(ServerContext& context, PurseLedger& ledger) : context_(context), ledger_(ledger) {}

  asio::awaitable<void> GetMyHorses(Session& session, const net::Message& message);
  asio::awaitable<void> BuyHorse(Session& session, const net::Message& message);

 private:
  ServerContext& context_;
  PurseLedger& ledger_;
};

}  // namespace server
