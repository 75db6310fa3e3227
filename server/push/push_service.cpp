/*
 * Hands out channel tokens, relays notes between friends and runs the channel on which devices
 * receive them. HTTP callers enter through IssueToken() and Relay(), which run their work on the
 * network thread and block for the answer. A device connects through AcceptLoop(), names its token
 * in a Listen frame, then its account in a Tag frame, and only then joins the hub. Notes reach the
 * hub from RelayHere() or, when another server relayed them, from DeliverRelayed(). The tokens,
 * the device table and the hub are used on the network thread, so they need no lock.
 */
#include "server/push/push_service.hpp"

#include <openssl/crypto.h>

#include <algorithm>
#include <asio/co_spawn.hpp>
#include <asio/detached.hpp>
#include <asio/ip/v6_only.hpp>
#include <asio/post.hpp>
#include <asio/redirect_error.hpp>
#include <asio/use_future.hpp>
#include <charconv>
#include <future>

#include "crypto/base64.hpp"
#include "crypto/password_hash.hpp"
#include "crypto/rsa_private_key.hpp"
#include "net/message_reader.hpp"
#include "net/message_writer.hpp"
#include "net/push_subjects.hpp"
#include "server/log.hpp"
#include "server/peer_text.hpp"
#include "server/plugins/account_rules.hpp"
#include "server/plugins/login_plugin.hpp"
#include "server/presence.hpp"
#include "server/server_settings.hpp"
#include "server/session.hpp"
#include "server/session_registry.hpp"
#include "server/store/account_store.hpp"
#include "server/store/database.hpp"
#include "server/store/friend_store.hpp"
#include "server/worker_pool.hpp"

namespace server {
namespace {

using net::PushSubjects;
using Clock = std::chrono::steady_clock;

// What a caller of the HTTP side waits for the network thread at most.
constexpr auto kAnswerTimeout = std::chrono::seconds(15);
// A refused device is closed this long after its Refused frame, so that the frame reaches it.
constexpr auto kRefusedLinger = std::chrono::milliseconds(500);

// Wipes the password in the destructor, so it is also cleared when the check throws.
// OPENSSL_cleanse is used because a compiler may remove a plain memset of memory about to be
// freed.
struct Secret {
  std::vector<std::uint8_t> bytes;
  ~Secret() {
    if (!bytes.empty()) OPENSSL_cleanse(bytes.data(), bytes.size());
  }
};

// Takes digits only and the whole text: "42" gives 42, while "", "-42", "42x" and a number too
// large for 64 bits give nothing. The sign test is needed because from_chars itself accepts a
// minus.
std::optional<std::int64_t> Decimal(std::string_view text) {
  std::int64_t value = 0;
  if (text.empty() || text.front() == '+' || text.front() == '-') return std::nullopt;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

std::string DeviceName(const Session& session) { return "push device " + std::to_string(session.Id()); }

}  // namespace

PushService::PushService(ServerContext& context, LoginPlugin& login)
    : context_(context),
      login_(login),
      tokens_(context.settings.pushTokenLifetime),
      limiter_(context.settings.relayBurst, context.settings.relayPerMinute),
      hub_(context.settings.pushKeep),
      acceptor_(context.io) {
  // The handler captures this service and Presence offers no way to remove it, so no notice may be
  // delivered once the service is gone. Notices of this server's own origin are skipped, since
  // RelayHere() has already given those notes to the hub.
  context_.presence.AddHandler([this](const StoreNotice& n) {
    if (n.kind != StoreNotice::Kind::Pushed || n.origin == context_.presence.ServerId()) return;
    if (relayedInFlight_ >= MaxRelayedInFlight) return;
    asio::co_spawn(context_.io, DeliverRelayed(n), asio::detached);
  });
}

// The notice is taken by value because the coroutine outlives the handler call that started it.
asio::awaitable<void> PushService::DeliverRelayed(StoreNotice notice) {
  const std::int64_t to = notice.second;
  const auto here = context_.sessions.FindByAccount(to);
  // Goes on only if the account has a device here or is signed in here. In the second case Push()
  // queues the note for the device that may come.
  if (!hub_.Listening(to) && !(here && !here->Stopped())) co_return;
  ++relayedInFlight_;
  // Lowers the count on every way out, early return or exception; a count left too high would in
  // time block all relayed notices.
  struct Done {
    int& n;
    ~Done() { --n; }
  } done{relayedInFlight_};
  try {
    // The sender's name is read from the store along with the note, so it is the current one and
    // not something the notice claims.
    auto read = context_.database.Run([id = notice.first, to](Store& store) {
      auto note = store.Presence().FindNote(id, to);
      auto sender = note ? store.Friends().FindById(note->from) : std::nullopt;
      return std::make_pair(std::move(note), std::move(sender));
    });
    const auto [kept, sender] = co_await std::move(read);
    // Checked again as this server's own relay checks it: the text was a player's.
    if (!kept || !sender || (kept->code != 1 && kept->code != 4) || kept->body.size() > MaxTextBytes ||
        kept->value.size() > MaxTextBytes || !AccountRules::CheckCharacters(kept->body + kept->value).empty()) {
      co_return;
    }
    net::PushNote note;
    note.Body = kept->body;
    note.Data = {{"key", std::to_string(kept->code)},
                 {"value", kept->value},
                 {"sender", std::to_string(sender->id)},
                 {"senderName", sender->displayName}};
    hub_.Push(to, note, Clock::now());
  } catch (const std::exception& e) {
    context_.log.Error("fetching a notification relayed by another server failed: " + std::string(e.what()));
  }
}

PushService::~PushService() = default;

std::chrono::milliseconds PushService::FrameTimeout() const { return context_.settings.frameTimeout; }

void PushService::Listen(const std::string& bindAddress, std::uint16_t port) {
  std::error_code ec;
  const auto address = asio::ip::make_address(bindAddress, ec);
  if (ec) throw std::runtime_error("Bad listen address \"" + bindAddress + "\": " + ec.message());
  const asio::ip::tcp::endpoint endpoint(address, port);
  // Each step runs only while ec is clear, so the first failure is the one reported below and the
  // acceptor is closed again before the throw.
  acceptor_.open(endpoint.protocol(), ec);
  if (!ec) acceptor_.set_option(asio::ip::tcp::acceptor::reuse_address(true), ec);
  // Lets a listener on "::" take IPv4 connections too, whatever the system's default is.
  if (!ec && address.is_v6() && address.is_unspecified()) acceptor_.set_option(asio::ip::v6_only(false), ec);
  if (!ec) acceptor_.bind(endpoint, ec);
  if (!ec) acceptor_.listen(asio::socket_base::max_listen_connections, ec);
  if (ec) {
    std::error_code ignored;
    acceptor_.close(ignored);
    throw std::runtime_error("Cannot listen for the push channel on " + bindAddress + " port " + std::to_string(port) +
                             ": " + ec.message());
  }
  // Read back from the socket, because with port 0 the system picks the port.
  port_ = acceptor_.local_endpoint().port();
  asio::co_spawn(context_.io, AcceptLoop(), asio::detached);
}

void PushService::Close() {
  std::error_code ignored;
  acceptor_.close(ignored);
  // The sessions are collected first: Stop() leads to OnStopped(), which erases from devices_ and
  // could break a loop over it.
  std::vector<std::shared_ptr<Session>> live;
  for (auto& [id, device] : devices_) {
    if (auto s = device.session.lock()) live.push_back(std::move(s));
  }
  for (auto& s : live) s->Stop("the server is shutting down");
}

// ---------------------------------------------------------------------------------------------
// The HTTP side

PushService::Answer PushService::Wait(asio::awaitable<Answer> work) {
  // Must not be called on the network thread, which would then wait for work only it can do. A
  // timeout does not cancel the work: a relay answered with 503 may still be delivered later.
  auto future = asio::co_spawn(context_.io, std::move(work), asio::use_future);
  if (future.wait_for(kAnswerTimeout) != std::future_status::ready) return {503, "the server is busy; try later"};
  try {
    return future.get();
  } catch (const std::exception& e) {
    context_.log.Error(std::string("push service failed: ") + e.what());
    return {500, "internal error"};
  }
}

// The strings are moved into the coroutine, which may still use them after this call has timed out
// and returned.
PushService::Answer PushService::IssueToken(std::string user, std::string passBase64, std::string address) {
  return Wait(IssueTokenHere(std::move(user), std::move(passBase64), std::move(address)));
}

PushService::Answer PushService::Relay(RelayRequest request) { return Wait(RelayHere(std::move(request))); }

asio::awaitable<PushService::Answer> PushService::IssueTokenHere(std::string user, std::string passBase64,
                                                                 std::string address) {
  // A form whose sender did not percent-encode the base64 turned its "+" into spaces.
  std::replace(passBase64.begin(), passBase64.end(), ' ', '+');
  auto ciphertext = crypto::Base64::Decode(passBase64);
  // A character takes at most four bytes in UTF-8, so this byte limit lets through every name
  // within the character limit.
  if (user.empty() || user.size() > 4 * AccountRules::MaxUserNameChars || !ciphertext || ciphertext->empty()) {
    co_return Answer{403, "a user name and an encrypted password are needed"};
  }
  // Uses the login plug-in's throttle rather than one of its own, and asks it before any database
  // or decryption work is spent.
  if (!login_.Throttle().TryBegin(user, address, LoginThrottle::Clock::now())) {
    context_.log.Warning("push token for \"" + PeerText(user) + "\" from " + address +
                         " refused: too many failed attempts");
    co_return Answer{429, "too many failed attempts; try later"};
  }
  std::optional<Account> account;
  bool verified = false;
  try {
    auto lookup = context_.database.Run([user](Store& store) { return store.Accounts().FindByName(user); });
    account = co_await std::move(lookup);
    // An unknown name is checked against a dummy hash, so it costs about as much time as a wrong
    // password and the delay does not tell which names exist.
    const std::string hash = account ? account->passwordHash : login_.DummyHash();
    auto check = context_.workers.Run([key = context_.key, ciphertext = std::move(*ciphertext), hash]() {
      auto plain = key->Decrypt(ciphertext);
      // A text that cannot be decrypted still goes through a full verification with filler bytes.
      // The has_value() test then refuses it whatever the hash says; moving the bytes out leaves
      // the optional engaged, so the test stays true for a good text.
      Secret password{plain ? std::move(*plain) : std::vector<std::uint8_t>(16, 0)};
      return crypto::PasswordHash::Verify(password.bytes, hash) && plain.has_value();
    });
    verified = co_await std::move(check);
  } catch (const WorkerPool::Busy&) {
    co_return Answer{503, "the server is busy; try later"};
  }
  if (!account || !verified) {
    context_.log.Info("push token for \"" + PeerText(user) + "\" from " + address +
                      " refused: unknown name or wrong password");
    co_return Answer{403, "unknown name or wrong password"};
  }
  login_.Throttle().Succeeded(user, address, LoginThrottle::Clock::now());
  context_.log.Info("push token handed to account " + std::to_string(account->id));
  co_return Answer{200, tokens_.Issue(account->id, Clock::now())};
}

asio::awaitable<PushService::Answer> PushService::RelayHere(RelayRequest r) {
  // The token alone is not enough: its account must also have a live, signed-in session on this
  // server at this moment.
  const auto sender = r.token.empty() ? std::nullopt : tokens_.AccountOf(r.token, Clock::now());
  const auto session = sender ? context_.sessions.FindByAccount(*sender) : nullptr;
  if (!session || session->Stopped() || !session->Account()) {
    co_return Answer{401, "a channel token of a signed-in player is needed"};
  }
  // A copy, because the player may sign out during the waits below.
  const SignedInAccount from = *session->Account();
  const auto to = Decimal(r.tago);
  const auto code = Decimal(r.maqsad);
  std::string problem;
  // The first failed check names the problem. The order matters where a value is used: to and code
  // are tested for being present before they are dereferenced.
  if (r.wtag != "fbid") {
    problem = "wtag must be fbid";
  } else if (!to || *to == from.id) {
    problem = "tago must be the account id of another player";
  } else if (!code || (*code != 1 && *code != 4)) {
    problem = "maqsad must be 1 (an invitation) or 4 (a greeting)";
  } else if (r.msgo.size() > MaxTextBytes || r.mago.size() > MaxTextBytes) {
    problem = "msgo and mago may hold at most " + std::to_string(MaxTextBytes) + " bytes";
  } else if (const auto bad = AccountRules::CheckCharacters(r.msgo + r.mago); !bad.empty()) {
    problem = bad + " in msgo or mago";
  }
  if (!problem.empty()) {
    context_.log.Limited(session->Id(), Log::Level::Info,
                         "relay request of account " + std::to_string(from.id) + " refused: " + problem);
    co_return Answer{400, problem};
  }
  // Comes after the format checks, so a malformed request uses up no allowance, and before the
  // friendship query, so the allowance also bounds the queries. A request to someone who is not a
  // friend does count.
  if (!limiter_.Allow(from.id, Clock::now())) {
    context_.log.Limited(session->Id(), Log::Level::Info,
                         "relay request of account " + std::to_string(from.id) + " refused: too many");
    co_return Answer{429, "too many notifications; try later"};
  }
  auto check = context_.database.Run([a = from.id, b = *to](Store& store) { return store.Friends().AreFriends(a, b); });
  const bool friends = co_await std::move(check);
  if (!friends) {
    context_.log.Limited(session->Id(), Log::Level::Info,
                         "relay request of account " + std::to_string(from.id) + " refused: account " +
                             std::to_string(*to) + " is not a friend");
    co_return Answer{403, "notifications go to friends only"};
  }
  net::PushNote note;
  note.Body = r.msgo;
  note.Data = {{"key", std::to_string(*code)},
               {"value", r.mago},
               {"sender", std::to_string(from.id)},
               {"senderName", from.displayName}};
  // With no device listening here, the hub has now queued the note on this server, whatever
  // happens below.
  const std::size_t reached = hub_.Push(*to, note, Clock::now());
  const auto target = context_.sessions.FindByAccount(*to);
  // Goes to the store only if no device was reached, the store is shared and the friend is not
  // signed in here. A friend signed in here without a device is served by the local queue alone.
  if (reached == 0 && context_.presence.Shared() && !(target && !target->Stopped())) {
    // The friend may be on another server of the store: the note waits in the store for it, and
    // the others hear its id.
    try {
      auto keep = context_.database.Run(
          [to = *to, kept = PresenceStore::RelayedNote{from.id, static_cast<int>(*code), r.msgo, r.mago},
           origin = context_.presence.ServerId()](Store& store) {
            // Kept before it is published, so that a server hearing the id can find the note.
            // Without an id nothing is published.
            const auto id = store.Presence().KeepNote(to, kept);
            if (id) store.Presence().Publish({StoreNotice::Kind::Pushed, origin, *id, to});
            return id.has_value();
          });
      co_await std::move(keep);
    } catch (const std::exception& e) {
      // Only logged: the note is still in this server's queue, so the caller gets its 200 all the
      // same.
      context_.log.Error("keeping a notification for another server failed: " + std::string(e.what()));
    }
  }
  context_.log.Debug("relay: account " + std::to_string(from.id) + " sent code " + std::to_string(*code) +
                     " to account " + std::to_string(*to) + " (" + std::to_string(reached) + " device(s) now)");
  co_return Answer{
      200, reached > 0 ? "delivered to " + std::to_string(reached) + " device(s)" : "kept for the device to listen"};
}

// ---------------------------------------------------------------------------------------------
// The channel

int PushService::WaitingFrom(const std::string& host) const {
  // Counts connections from this address with no accepted token yet, including those refused at
  // Listen and about to be closed. Once a token is accepted, the device no longer counts against
  // its address.
  return static_cast<int>(std::count_if(devices_.begin(), devices_.end(), [&host](const auto& entry) {
    return entry.second.account == 0 && entry.second.host == host;
  }));
}

std::optional<std::uint16_t> PushService::AllocateId() {
  // Ids run from 1 to 65535 and then start again at 1; 0 is not handed out. Going on from the last
  // id rather than the lowest free one delays the reuse of an id just given up. One full round
  // without a free id gives nothing.
  for (int tries = 0; tries < 65535; ++tries) {
    const std::uint16_t id = nextId_;
    nextId_ = nextId_ == 65535 ? 1 : static_cast<std::uint16_t>(nextId_ + 1);
    if (!devices_.contains(id)) return id;
  }
  return std::nullopt;
}

asio::awaitable<void> PushService::AcceptLoop() {
  for (;;) {
    std::error_code ec;
    asio::ip::tcp::socket socket = co_await acceptor_.async_accept(asio::redirect_error(asio::use_awaitable, ec));
    // Close() closes the acceptor, which ends the loop here.
    if (!acceptor_.is_open() || ec == asio::error::operation_aborted) co_return;
    if (ec) {
      // A lasting error, such as running out of file descriptors, would otherwise make the loop
      // spin without pause.
      asio::steady_timer pause(context_.io, std::chrono::milliseconds(100));
      co_await pause.async_wait(asio::redirect_error(asio::use_awaitable, ec));
      continue;
    }
    std::error_code ignored;
    const std::string host = Session::HostOf(socket.remote_endpoint(ignored));
    // Too many devices, too many unnamed connections from one address and no free id all end the
    // same way: the socket is closed without a frame.
    const auto id =
        devices_.size() < MaxDevices && WaitingFrom(host) < MaxWaitingPerAddress ? AllocateId() : std::nullopt;
    if (!id) {
      socket.close(ignored);
      continue;
    }
    auto session = std::make_shared<Session>(std::move(socket), *id, static_cast<SessionHost&>(*this));
    Device& device = devices_[*id];
    device.session = session;
    device.host = host;
    // A device names its token at once; one that does not is closed.
    device.deadline = std::make_unique<asio::steady_timer>(context_.io, context_.settings.frameTimeout);
    // The weak pointer keeps the timer from holding the session alive. A cancelled or rearmed
    // timer arrives with an error and does nothing.
    device.deadline->async_wait([this, weak = std::weak_ptr<Session>(session)](std::error_code e) {
      auto s = weak.lock();
      if (e || !s || s->Stopped()) return;
      const auto it = devices_.find(s->Id());
      // The table is consulted again because the timer may have fired just before a token was
      // accepted or the device was refused.
      if (it != devices_.end() && (it->second.account == 0 || it->second.refused)) {
        s->Stop(it->second.refused ? "refused" : "it named no token in time");
      }
    });
    // Started only once the table entry is complete, since OnMessage() ignores a session that has
    // no entry.
    session->Start();
  }
}

void PushService::Refuse(Session& session, Device& device, const std::string& reason) {
  net::MessageWriter w;
  w.WriteString(reason);
  session.Send(PushSubjects::Refused, w);
  // From here on OnMessage() ignores the device's frames, and it no longer counts as listening in
  // OnListen().
  device.refused = true;
  // Setting a new expiry cancels the wait for the token, so one timer serves both purposes.
  device.deadline->expires_after(kRefusedLinger);
  device.deadline->async_wait([weak = session.weak_from_this()](std::error_code e) {
    if (auto s = weak.lock(); !e && s) s->Stop("refused");
  });
  // The offset keeps a device's log limit apart from that of a game session with the same 16-bit
  // id: device 7 is counted under 65543.
  context_.log.Limited(session.Id() + 0x10000ULL, Log::Level::Info, DeviceName(session) + " refused: " + reason);
}

void PushService::OnListen(Session& session, Device& device, const net::Message& message) {
  // A second Listen after an accepted one is ignored, so a connection cannot change its account.
  if (device.account != 0) return;
  std::string token;
  try {
    auto reader = message.GetReader();
    token = reader.ReadString();
  } catch (const std::exception&) {
    Refuse(session, device, "a Listen frame holds one string, the token");
    return;
  }
  const auto account = tokens_.AccountOf(token, Clock::now());
  if (!account) {
    Refuse(session, device, "the token is unknown or has expired");
    return;
  }
  // This device still has account 0 and is not counted, so four others may listen and a fifth is
  // refused.
  const auto listening = std::count_if(devices_.begin(), devices_.end(), [&](const auto& entry) {
    return entry.second.account == *account && !entry.second.refused;
  });
  if (listening >= static_cast<std::ptrdiff_t>(PushHub::DevicesPerAccount)) {
    Refuse(session, device, std::to_string(PushHub::DevicesPerAccount) + " devices of this account listen already");
    return;
  }
  // Set before the timer is cancelled: a timeout already on its way then finds a named account and
  // leaves the session open.
  device.account = *account;
  device.deadline->cancel();
  net::MessageWriter w;
  // The device learns its account id here and must send this same text back as the value of its
  // "fbid" tag.
  w.WriteString(std::to_string(*account));
  session.Send(PushSubjects::Listening, w);
}

void PushService::OnTag(Session& session, Device& device, const net::Message& message) {
  std::string key, value;
  try {
    auto reader = message.GetReader();
    key = reader.ReadString();
    value = reader.ReadString();
  } catch (const std::exception&) {
    Refuse(session, device, "a Tag frame holds two strings, the key and the value");
    return;
  }
  if (key != "fbid") return;  // no other tag addresses anything
  // Compared as text, so account 7 must send "7" and not "07". A wrong value is answered but,
  // unlike a malformed frame, does not end the connection.
  if (value != std::to_string(device.account)) {
    net::MessageWriter w;
    w.WriteString(key).WriteString("a device is tagged with its own account id");
    session.Send(PushSubjects::TagRefused, w);
    context_.log.Limited(session.Id() + 0x10000ULL, Log::Level::Info,
                         DeviceName(session) + " of account " + std::to_string(device.account) +
                             " asked for another account's tag; refused");
    return;
  }
  // Only now do notes reach the device; those waiting for the account are sent to it within this
  // call.
  hub_.AddDevice(device.account, std::static_pointer_cast<Session>(session.shared_from_this()), Clock::now());
  context_.log.Debug(DeviceName(session) + " listens for account " + std::to_string(device.account));
}

asio::awaitable<void> PushService::OnMessage(Session& session, const net::Message& message) {
  const auto it = devices_.find(session.Id());
  if (it == devices_.end() || it->second.refused) co_return;
  Device& device = it->second;
  // Listen is looked at first because it is the one frame allowed without an account; anything
  // else before it gets the device refused. Later frames with other tags are ignored.
  if (message.Tag() == PushSubjects::Listen) {
    OnListen(session, device, message);
  } else if (device.account == 0) {
    Refuse(session, device, "Listen with a token comes first");
  } else if (message.Tag() == PushSubjects::Tag) {
    OnTag(session, device, message);
  }
  co_return;
}

void PushService::OnStopped(Session& session, const std::string& reason) {
  context_.log.Debug(DeviceName(session) + " disconnected: " + reason);
  const auto it = devices_.find(session.Id());
  if (it == devices_.end()) return;
  // Also done for a device that never sent its tag; the hub then finds no match and changes
  // nothing for it.
  if (it->second.account != 0) hub_.RemoveDevice(it->second.account, session);
  if (it->second.deadline) it->second.deadline->cancel();
  // Frees the id for AllocateId() and the place under the device limits.
  devices_.erase(it);
}

}  // namespace server
