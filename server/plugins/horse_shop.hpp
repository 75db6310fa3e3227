#pragma once
#include <asio/awaitable.hpp>

#include "net/message.hpp"
#include "server/server_context.hpp"

namespace server {

class Session;

// The login plug-in's horse subjects: which horses the signed-in account owns, and buying one.
// The account is always the session's; the price is the server's catalogue price, paid from the
// purse the server holds.
class HorseShop {
 public:
  explicit HorseShop(ServerContext& context) : context_(context) {}

  asio::awaitable<void> GetMyHorses(Session& session, const net::Message& message);
  asio::awaitable<void> BuyHorse(Session& session, const net::Message& message);

 private:
  ServerContext& context_;
};

}  // namespace server
