/*
 * Answers which horses the signed-in account owns and sells it new ones. Both handlers are
 * coroutines that check the payload first and the sign-in after it, then hand the work to the
 * store through the database and wait. The session can stop or sign out during that wait, so the
 * account id is copied beforehand and the session is tested again before an answer goes out. A
 * store exception is logged and answered with ServerError. A purchase also passes through the
 * purse ledger, which has to hear of the charge before the session is tested.
 */
#include "server/plugins/horse_shop.hpp"

#include <string>
#include <vector>

#include "net/failure_codes.hpp"
#include "net/horse_catalogue.hpp"
#include "net/login_subjects.hpp"
#include "net/message_writer.hpp"
#include "server/log.hpp"
#include "server/plugins/purse_ledger.hpp"
#include "server/session.hpp"
#include "server/store/database.hpp"
#include "server/store/horse_store.hpp"

namespace server {
namespace {

using net::HorseFailedCodes;
using net::LoginSubjects;

void SendCode(Session& session, std::uint16_t tag, std::uint8_t code) {
  const std::uint8_t payload[1] = {code};
  session.Send(tag, payload);
}

std::string Client(const Session& session) { return "client " + std::to_string(session.Id()); }

}  // namespace

asio::awaitable<void> HorseShop::GetMyHorses(Session& session, const net::Message& message) {
  if (message.DataLength() != 0) {
    context_.log.Limited(session.Id(), Log::Level::Warning,
                         "GetMyHorses from " + Client(session) + " with a payload; refused");
    SendCode(session, LoginSubjects::GetMyHorsesFailed, HorseFailedCodes::Malformed);
    co_return;
  }
  if (!session.Account()) {
    SendCode(session, LoginSubjects::GetMyHorsesFailed, HorseFailedCodes::NotSignedIn);
    co_return;
  }
  // Copied, not referenced: the id is still needed after the wait, when the session may no longer
  // have an account.
  const auto id = session.Account()->id;
  std::vector<std::int32_t> horses;
  try {
    horses = co_await context_.database.Run([id](Store& store) { return store.Horses().Owned(id); });
  } catch (const std::exception& e) {
    context_.log.Error("reading the horses of account " + std::to_string(id) + " failed: " + e.what());
    if (!session.Stopped()) SendCode(session, LoginSubjects::GetMyHorsesFailed, HorseFailedCodes::ServerError);
    co_return;
  }
  if (session.Stopped()) co_return;
  net::MessageWriter w;
  // The numbers follow each other with no count in front, so the payload's length tells how many
  // there are: two horses make 8 bytes, and an account without horses gets an empty payload.
  for (std::int32_t horse : horses) w.WriteInt32(horse);
  session.Send(LoginSubjects::GetMyHorses, w);
}

asio::awaitable<void> HorseShop::BuyHorse(Session& session, const net::Message& message) {
  // Exactly one int32: the horse number.
  if (message.DataLength() != 4) {
    context_.log.Limited(session.Id(), Log::Level::Warning,
                         "malformed BuyHorse from " + Client(session) + " (" + std::to_string(message.DataLength()) +
                             " bytes); refused");
    SendCode(session, LoginSubjects::BuyHorseFailed, HorseFailedCodes::Malformed);
    co_return;
  }
  // The length check above guarantees the four bytes this read takes, so no ReadError has to be
  // caught here.
  const std::int32_t horse = message.GetReader().ReadInt32();
  if (!net::HorseCatalogue::ForSale(horse)) {
    context_.log.Limited(session.Id(), Log::Level::Warning,
                         "BuyHorse from " + Client(session) + " for horse " + std::to_string(horse) +
                             ", which the shop does not sell; refused");
    SendCode(session, LoginSubjects::BuyHorseFailed, HorseFailedCodes::Malformed);
    co_return;
  }
  if (!session.Account()) {
    SendCode(session, LoginSubjects::BuyHorseFailed, HorseFailedCodes::NotSignedIn);
    co_return;
  }
  const auto id = session.Account()->id;
  // Asked after ForSale has accepted the number, so no price is looked up for a horse outside the
  // shop.
  const std::int64_t price = net::HorseCatalogue::Price(horse);
  HorseStore::Purchase purchase;
  try {
    purchase = co_await context_.database.Run(
        [id, horse, price](Store& store) { return store.Horses().Buy(id, horse, price); });
  } catch (const std::exception& e) {
    context_.log.Error("recording horse " + std::to_string(horse) + " for account " + std::to_string(id) +
                       " failed: " + e.what());
    if (!session.Stopped()) SendCode(session, LoginSubjects::BuyHorseFailed, HorseFailedCodes::ServerError);
    co_return;
  }
  // The store charged the purse itself; the ledger follows even when the connection is gone, or
  // its next write would undo the charge.
  if (purchase.result == HorseStore::BuyResult::Bought) ledger_.Spent(id, price);
  if (session.Stopped()) co_return;
  switch (purchase.result) {
    case HorseStore::BuyResult::Bought:
      context_.log.Info("account " + std::to_string(id) + " bought horse " + std::to_string(horse) + " for " +
                        std::to_string(price) + "; purse " + std::to_string(purchase.purse));
      [[fallthrough]];
    // Buying a horse again is answered as a success, so a client that missed the first answer
    // still learns the horse is its own; the ledger is not told of a spend in that case. When the
    // ledger has no purse for the account, value_or falls back to the one the store returned.
    case HorseStore::BuyResult::AlreadyOwned: {
      net::MessageWriter w;
      // The ledger's purse: a race of the account may have settled while the store charged.
      w.WriteInt32(horse).WriteInt64(ledger_.Purse(id).value_or(purchase.purse));
      session.Send(LoginSubjects::BuyHorseSuccess, w);
      break;
    }
    case HorseStore::BuyResult::CannotPay:
      context_.log.Limited(session.Id(), Log::Level::Info,
                           "account " + std::to_string(id) + " cannot pay " + std::to_string(price) + " for horse " +
                               std::to_string(horse) + " (purse " + std::to_string(purchase.purse) + ")");
      SendCode(session, LoginSubjects::BuyHorseFailed, HorseFailedCodes::CannotPay);
      break;
    // The request itself was fine, so the client gets the server's code and not Malformed.
    case HorseStore::BuyResult::NoAccount:
      SendCode(session, LoginSubjects::BuyHorseFailed, HorseFailedCodes::ServerError);
      break;
  }
}

}  // namespace server
