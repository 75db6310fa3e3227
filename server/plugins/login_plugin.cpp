/*
 * Signs accounts in and out, creates them, and passes on purse claims and horse requests. A
 * sign-in runs through the throttle, the account lookup, the password check on a worker, the claim
 * among servers, the session registry and the purse ledger; success is sent after the last of
 * these. Lookups and hashing are awaited, so what was known about the session has to be tested
 * again afterwards. OnSignedOut gives back the ledger entry and the presence that a sign-in took.
 * Creating an account does not sign the session in.
 */
#include "server/plugins/login_plugin.hpp"

#include <openssl/crypto.h>
#include <openssl/rand.h>

#include <chrono>

#include "crypto/password_hash.hpp"
#include "crypto/rsa_private_key.hpp"
#include "net/login_subjects.hpp"
#include "net/message_writer.hpp"
#include "net/read_error.hpp"
#include "server/log.hpp"
#include "server/peer_text.hpp"
#include "server/plugins/account_rules.hpp"
#include "server/plugins/purse_ledger.hpp"
#include "server/presence.hpp"
#include "server/server_settings.hpp"
#include "server/session.hpp"
#include "server/session_registry.hpp"
#include "server/store/account_store.hpp"
#include "server/store/database.hpp"
#include "server/worker_pool.hpp"

namespace server {
namespace {

using net::LoginSubjects;

void SendCode(Session& session, std::uint16_t tag, std::uint8_t code) {
  const std::uint8_t payload[1] = {code};
  session.Send(tag, payload);
}

std::string Client(const Session& session) { return "client " + std::to_string(session.Id()); }

// The peer's address without its port ("address:port", the port always last).
std::string_view SourceAddress(const Session& session) {
  // Cutting at the last colon keeps any colon inside the address: "a:b:5000" gives "a:b". The
  // result is a view into the session's own text, so it must not outlive that text.
  std::string_view peer = session.PeerAddress();
  const auto colon = peer.rfind(':');
  return colon == std::string_view::npos ? peer : peer.substr(0, colon);
}

// There is no default case, so a compiler can warn when a new kind is left out; the "?" is for a
// value outside the listed kinds.
const char* KindName(AccountKind kind) {
  switch (kind) {
    case AccountKind::Guest: return "guest";
    case AccountKind::Facebook: return "Facebook-linked";
    case AccountKind::Personal: return "personal";
  }
  return "?";
}

// Decrypted password bytes, wiped when dropped.
struct Secret {
  std::vector<std::uint8_t> bytes;
  // OPENSSL_cleanse is used because a plain memset just before the memory is freed may be
  // optimised away. The password is moved into this struct, not copied, so no second buffer with
  // the same bytes stays behind.
  ~Secret() {
    if (!bytes.empty()) OPENSSL_cleanse(bytes.data(), bytes.size());
  }
};

// The tags Handle() takes; keep them and its switch in step.
constexpr std::uint16_t kHandledTags[] = {LoginSubjects::LoginUser,   LoginSubjects::AddUser,
                                          LoginSubjects::LogoutUser,  LoginSubjects::UpdateCash,
                                          LoginSubjects::GetMyHorses, LoginSubjects::BuyHorse};

}  // namespace

LoginPlugin::LoginPlugin(ServerContext& context, PurseLedger& ledger)
    : context_(context),
      ledger_(ledger),
      throttle_(context.settings.failedSignInsPerMinute, std::chrono::minutes(1)),
      shop_(context, ledger) {
  // Gives sign-ins for unknown names a hash to be checked against. It is made with the configured
  // iteration count, so that check costs as much as one against an account hashed with the same
  // setting.
  std::uint8_t random[32];
  RAND_bytes(random, sizeof random);
  dummyHash_ = crypto::PasswordHash::Hash(random, context.settings.hashIterations);
}

// For lines a client can cause as often as it likes: they go to the limited log under the
// session's id. Server failures are logged directly with Error instead.
void LoginPlugin::Note(const Session& session, Log::Level level, const std::string& text) {
  context_.log.Limited(session.Id(), level, text);
}

// Personal shares the final return, so a value outside the listed kinds gets the personal purse
// too.
std::int64_t LoginPlugin::StartingCash(AccountKind kind) const {
  switch (kind) {
    case AccountKind::Guest: return context_.settings.guestStartingCash;
    case AccountKind::Facebook: return context_.settings.facebookStartingCash;
    case AccountKind::Personal: break;
  }
  return context_.settings.personalStartingCash;
}

std::span<const std::uint16_t> LoginPlugin::HandledTags() const { return kHandledTags; }

// Each coroutine is awaited to its end, so the session and message references handed on need to
// stay valid until Handle itself completes.
asio::awaitable<void> LoginPlugin::Handle(Session& session, const net::Message& message) {
  switch (message.Tag()) {
    case LoginSubjects::LoginUser: co_await LoginUser(session, message); break;
    case LoginSubjects::AddUser: co_await AddUser(session, message); break;
    case LoginSubjects::LogoutUser: LogoutUser(session); break;
    case LoginSubjects::UpdateCash: co_await UpdateCash(session, message); break;
    case LoginSubjects::GetMyHorses: co_await shop_.GetMyHorses(session, message); break;
    case LoginSubjects::BuyHorse: co_await shop_.BuyHorse(session, message); break;
    default:
      context_.log.Debug(Client(session) + " sent login tag " + std::to_string(message.Tag()) +
                         ", which only the server sends; ignored");
      break;
  }
}

asio::awaitable<void> LoginPlugin::LoginUser(Session& session, const net::Message& message) {
  std::string name;
  std::vector<std::uint8_t> ciphertext;
  try {
    auto reader = message.GetReader();
    name = reader.ReadString();
    ciphertext = reader.ReadBytes();
    // Read although unused, so that a message ending before this field is refused as malformed.
    reader.ReadString();  // the Facebook id; the account is found by its name
  } catch (const net::ReadError& e) {
    Note(session, Log::Level::Warning, "malformed LoginUser from " + Client(session) + ": " + e.what());
    SendCode(session, LoginSubjects::LoginFailed, LoginFailedCodes::Malformed);
    co_return;
  }

  // The session already holds this account, so neither the password nor the throttle is involved.
  // A different name goes through the full sign-in, and the present account stays bound until the
  // new password has been verified.
  if (session.Account() && AccountRules::SameName(session.Account()->userName, name)) {
    session.Send(LoginSubjects::LoginSuccessAlready);
    co_return;
  }
  // Counted before the password is checked, so attempts in parallel cannot outrun the limit.
  if (!throttle_.TryBegin(name, SourceAddress(session), LoginThrottle::Clock::now())) {
    Note(session, Log::Level::Warning,
         "sign-in for \"" + PeerText(name) + "\" from " + Client(session) + " refused: too many failed attempts");
    // The same code as for busy workers or a failed store: the client is not told that it hit the
    // limit, and the log line is where the two can be told apart.
    SendCode(session, LoginSubjects::LoginFailed, LoginFailedCodes::ServerError);
    co_return;
  }

  std::optional<Account> account;
  bool verified = false;
  try {
    auto lookup = context_.database.Run([name](Store& store) { return store.Accounts().FindByName(name); });
    account = co_await std::move(lookup);
    // An unknown name takes the same path as a known one, with the dummy hash, so the time of the
    // answer does not give away which names exist. Whatever that check returns, the missing
    // account alone refuses the sign-in below.
    const std::string hash = account ? account->passwordHash : dummyHash_;
    const crypto::RsaPrivateKey* key = context_.key;
    auto check = context_.workers.Run([key, ciphertext = std::move(ciphertext), hash]() {
      auto plain = key->Decrypt(ciphertext);
      // A ciphertext that does not decrypt still costs a full hash check, so its answer comes
      // as late as that of a wrong password.
      Secret password{plain ? std::move(*plain) : std::vector<std::uint8_t>(16, 0)};
      const bool match = crypto::PasswordHash::Verify(password.bytes, hash);
      // Moving the bytes out of plain leaves the optional engaged, so has_value() still says
      // whether the decryption worked. Without this test, a match against the filler bytes would
      // count as a correct password.
      return match && plain.has_value();
    });
    verified = co_await std::move(check);
  } catch (const WorkerPool::Busy&) {
    Note(session, Log::Level::Warning, "sign-in from " + Client(session) + " refused: workers busy");
    SendCode(session, LoginSubjects::LoginFailed, LoginFailedCodes::ServerError);
    co_return;
  } catch (const std::exception& e) {
    context_.log.Error("sign-in from " + Client(session) + " failed: " + e.what());
    SendCode(session, LoginSubjects::LoginFailed, LoginFailedCodes::ServerError);
    co_return;
  }
  // Nothing has been bound or claimed yet, so a stopped session can simply be left here.
  if (session.Stopped()) co_return;

  // Both cases share one code, so the answer does not reveal whether the name exists.
  if (!account || !verified) {
    Note(session, Log::Level::Info,
         "sign-in for \"" + PeerText(name) + "\" from " + Client(session) + " refused: unknown name or wrong password");
    SendCode(session, LoginSubjects::LoginFailed, LoginFailedCodes::UnknownNameOrPassword);
    co_return;
  }
  // Uses the same name and address as TryBegin, which had already counted this attempt.
  throttle_.Succeeded(name, SourceAddress(session), LoginThrottle::Clock::now());

  // The old account is let go after the new password is verified, so a mistyped one leaves the
  // session as it was. From here on a refusal, such as an account in use elsewhere, leaves a
  // switching session signed out.
  if (session.Account() && session.Account()->id != account->id) context_.sessions.SignOut(session);
  // The account is claimed among the servers that share the store (on this server alone, the
  // session registry decides): one signed in on another live server is refused as one signed in
  // on another connection here.
  std::optional<std::int64_t> claim;
  try {
    auto claiming = context_.presence.Claim(account->id);
    claim = co_await std::move(claiming);
  } catch (const std::exception& e) {
    context_.log.Error("sign-in from " + Client(session) + " failed: " + e.what());
    if (!session.Stopped()) SendCode(session, LoginSubjects::LoginFailed, LoginFailedCodes::ServerError);
    co_return;
  }
  // Without a claim the registry is not asked at all, because another server holds the account;
  // the result is then treated like one signed in on another connection. An empty display name is
  // replaced by the user name, so later users of the session's account find a name there.
  const auto result =
      !claim ? SessionRegistry::SignInResult::SignedInElsewhere
             : context_.sessions.SignIn(
                   session, SignedInAccount{account->id, account->userName, account->kind, account->fbId,
                                            account->displayName.empty() ? account->userName : account->displayName});
  // Every claim that was granted ends in Hold or Release. If the registry refuses the session,
  // keeping the claim would leave the account marked as taken by a sign-in that never happened. No
  // co_await stands between the registry's decision and this step, and none should be added.
  if (claim && result == SessionRegistry::SignInResult::SignedIn) {
    context_.presence.Hold(account->id, *claim);
  } else if (claim) {
    context_.presence.Release(account->id, *claim);
  }
  switch (result) {
    case SessionRegistry::SignInResult::SessionClosed: co_return;
    case SessionRegistry::SignInResult::AlreadyHere: session.Send(LoginSubjects::LoginSuccessAlready); co_return;
    case SessionRegistry::SignInResult::SignedInElsewhere:
      if (session.Stopped()) co_return;
      Note(session, Log::Level::Info,
           "sign-in for \"" + PeerText(account->userName) + "\" from " + Client(session) +
               " refused: signed in on another connection");
      SendCode(session, LoginSubjects::LoginFailed, LoginFailedCodes::AlreadySignedIn);
      co_return;
    case SessionRegistry::SignInResult::SignedIn: break;
  }

  // The purse is the ledger's, now that the account is bound here: it still holds an account with
  // a race to settle, and reads any other from the store, where a write by a connection that held
  // the account until a moment ago is already queued ahead of this read.
  std::int64_t cash = account->cash;
  // A failed read does not undo the sign-in: cash then keeps the value that came with the account
  // lookup, and the client still gets its success.
  try {
    auto open = ledger_.Open(account->id);
    cash = co_await std::move(open);
  } catch (const std::exception& e) {
    context_.log.Error("reading the purse of account " + std::to_string(account->id) + " failed: " + e.what());
  }
  // The id is compared as well, since the session may be bound to a different account by now.
  if (session.Stopped() || !session.Account() || session.Account()->id != account->id) {
    // Signed out while the purse was read: the sign-out came before the ledger held the account.
    ledger_.Close(account->id);
    co_return;
  }
  net::MessageWriter writer;
  // The purse goes out as an int64 and the account id as decimal text: account 42 with a purse of
  // 500 is sent as 500 followed by "42".
  writer.WriteInt64(cash).WriteString(std::to_string(account->id));
  session.Send(LoginSubjects::LoginSuccess, writer);
  context_.log.Info(Client(session) + " signed in as \"" + PeerText(account->userName) + "\" (account " +
                    std::to_string(account->id) + ")");
}

asio::awaitable<void> LoginPlugin::AddUser(Session& session, const net::Message& message) {
  Account account;
  std::vector<std::uint8_t> ciphertext;
  std::int64_t requestedCash = 0;
  try {
    auto reader = message.GetReader();
    account.userName = reader.ReadString();
    ciphertext = reader.ReadBytes();
    account.fbId = reader.ReadString();
    requestedCash = reader.ReadInt64();
    account.displayName = reader.ReadString();
  } catch (const net::ReadError& e) {
    Note(session, Log::Level::Warning, "malformed AddUser from " + Client(session) + ": " + e.what());
    SendCode(session, LoginSubjects::AddUserFailed, AddUserFailedCodes::Malformed);
    co_return;
  }
  // Checked apart from the other account rules because the client gets its own code for it,
  // NameNotAllowed, where the rest are answered with Malformed.
  if (const auto problem = AccountRules::CheckCharacters(account.userName); !problem.empty()) {
    Note(session, Log::Level::Warning,
         "AddUser from " + Client(session) + " refused: " + problem + " in the user name");
    SendCode(session, LoginSubjects::AddUserFailed, AddUserFailedCodes::NameNotAllowed);
    co_return;
  }
  if (const auto problem = AccountRules::CheckNewAccount(account.userName, account.fbId, account.displayName);
      !problem.empty()) {
    Note(session, Log::Level::Warning, "AddUser from " + Client(session) + " refused: " + problem);
    SendCode(session, LoginSubjects::AddUserFailed, AddUserFailedCodes::Malformed);
    co_return;
  }
  // The kind follows from the name and the Facebook id together. For any other kind the id is
  // dropped, which also skips the FbIdLinked check below and stores the account without a link.
  account.kind = AccountRules::KindOf(account.userName, account.fbId);
  if (account.kind != AccountKind::Facebook) account.fbId.clear();
  if (account.displayName.empty()) account.displayName = account.userName;
  // The starting purse is the server's to give, whatever the request asks for.
  account.cash = StartingCash(account.kind);
  if (requestedCash != account.cash) {
    context_.log.Debug("AddUser from " + Client(session) + " asked for a purse of " + std::to_string(requestedCash) +
                       "; it gets " + std::to_string(account.cash));
  }

  try {
    // Cheap checks first, so a taken name does not cost a hash.
    auto precheck = context_.database.Run([name = account.userName, fbId = account.fbId](Store& store) {
      if (store.Accounts().NameTaken(name)) return AccountStore::CreateResult::NameTaken;
      if (!fbId.empty() && store.Accounts().FbIdLinked(fbId)) return AccountStore::CreateResult::FbIdLinked;
      return AccountStore::CreateResult::Created;
    });
    auto result = co_await std::move(precheck);
    // Created means here that nothing stands in the way; no account has been written yet.
    if (result == AccountStore::CreateResult::Created) {
      const crypto::RsaPrivateKey* key = context_.key;
      const std::uint32_t iterations = context_.settings.hashIterations;
      // The password's length is known after decryption, so its rule is checked on the worker too.
      // An empty string reports either failure, and the caller answers both alike.
      auto hashing = context_.workers.Run([key, ciphertext = std::move(ciphertext), iterations]() -> std::string {
        auto plain = key->Decrypt(ciphertext);
        if (!plain) return {};
        Secret password{std::move(*plain)};
        if (!AccountRules::CheckPassword(password.bytes.size()).empty()) return {};
        return crypto::PasswordHash::Hash(password.bytes, iterations);
      });
      auto hash = co_await std::move(hashing);
      if (hash.empty()) {
        Note(session, Log::Level::Warning,
             "AddUser from " + Client(session) + " refused: the password did not decrypt or is unusable");
        SendCode(session, LoginSubjects::AddUserFailed, AddUserFailedCodes::Malformed);
        co_return;
      }
      account.passwordHash = std::move(hash);
      // The lambda refers to account in this coroutine's frame, which lives on while the insert is
      // awaited; the id logged below is the one Create puts there. Another request can take the
      // name while the hash is computed, so this result replaces that of the precheck.
      auto insert = context_.database.Run([&account](Store& store) { return store.Accounts().Create(account); });
      result = co_await std::move(insert);
    }
    // An account that was created stays created even though nobody is told; a later AddUser with
    // that name gets NameTaken.
    if (session.Stopped()) co_return;
    switch (result) {
      case AccountStore::CreateResult::NameTaken:
        Note(session, Log::Level::Info,
             "AddUser from " + Client(session) + ": name \"" + PeerText(account.userName) + "\" is taken");
        SendCode(session, LoginSubjects::AddUserFailed, AddUserFailedCodes::NameTaken);
        break;
      case AccountStore::CreateResult::FbIdLinked:
        Note(session, Log::Level::Info, "AddUser from " + Client(session) + ": Facebook id already linked");
        SendCode(session, LoginSubjects::AddUserFailed, AddUserFailedCodes::FbIdLinked);
        break;
      case AccountStore::CreateResult::Created:
        context_.log.Info(Client(session) + " created the " + KindName(account.kind) + " account \"" +
                          PeerText(account.userName) + "\" (account " + std::to_string(account.id) + ")");
        session.Send(LoginSubjects::AddUserSuccess);
        break;
    }
  } catch (const WorkerPool::Busy&) {
    Note(session, Log::Level::Warning, "AddUser from " + Client(session) + " refused: workers busy");
    SendCode(session, LoginSubjects::AddUserFailed, AddUserFailedCodes::ServerError);
  } catch (const std::exception& e) {
    context_.log.Error("AddUser from " + Client(session) + " failed: " + e.what());
    SendCode(session, LoginSubjects::AddUserFailed, AddUserFailedCodes::ServerError);
  }
}

// Undoes a sign-in: Close answers the ledger's Open, and SignedOut answers Hold. The ledger goes
// first, while the account still counts as this server's. This can run while LoginUser is still
// waiting for Open, which is why LoginUser closes once more in that case.
void LoginPlugin::OnSignedOut(Session& /*session*/, const SignedInAccount& account) {
  ledger_.Close(account.id);
  context_.presence.SignedOut(account.id);
}

// A session without an account gets LogoutSuccess as well, so repeating the request does no harm.
// The log line has to come before SignOut, as it reads the name from the account being dropped.
void LoginPlugin::LogoutUser(Session& session) {
  if (session.Account()) {
    context_.log.Info(Client(session) + " signed out of \"" + PeerText(session.Account()->userName) + "\"");
    context_.sessions.SignOut(session);
  }
  session.Send(LoginSubjects::LogoutSuccess);
}

// Takes the client's word on its purse as far as the ledger allows. This method sends no answer on
// any path; a refusal shows up in the log alone.
asio::awaitable<void> LoginPlugin::UpdateCash(Session& session, const net::Message& message) {
  std::string name;
  std::int64_t cash = 0;
  try {
    auto reader = message.GetReader();
    name = reader.ReadString();
    cash = reader.ReadInt64();
  } catch (const net::ReadError& e) {
    Note(session, Log::Level::Warning, "malformed UpdateCash from " + Client(session) + ": " + e.what() + "; refused");
    co_return;
  }
  // A reference into the session, so it is read up to the call of Claim and not after the
  // co_await, by which time a sign-out may have emptied it.
  const auto& account = session.Account();
  if (!account) {
    Note(session, Log::Level::Warning, "UpdateCash from " + Client(session) + ", which is not signed in; refused");
    co_return;
  }
  if (!AccountRules::SameName(name, account->userName)) {
    Note(session, Log::Level::Warning,
         "UpdateCash from " + Client(session) + " names \"" + PeerText(name) + "\" but it is signed in as \"" +
             PeerText(account->userName) + "\"; refused");
    co_return;
  }
  // Zero passes, since an account may have spent everything it had.
  if (cash < 0) {
    Note(session, Log::Level::Warning,
         "UpdateCash from " + Client(session) + " with a negative purse (" + std::to_string(cash) + "); refused");
    co_return;
  }
  // A claim, not a fact: the ledger takes a spend as it is and a rise only as far as it can
  // explain it.
  auto claim = ledger_.Claim(account->id, session.Id(), cash);
  co_await std::move(claim);
}

}  // namespace server
