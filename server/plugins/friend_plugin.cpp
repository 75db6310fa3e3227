/*
 * Serves the friend requests of clients and tells friends when a player signs in or out. A handler
 * first checks that the session is signed in, then reads or changes the store through
 * database.Run, and after that wait answers only if the session has not stopped. The acting
 * account is taken from the session, never from the payload. The other side of a new request or
 * friendship is told directly when it has a session here and through notices_ when it has none.
 * Sign-ins and sign-outs share one queue, which a single coroutine empties in order.
 */
#include "server/plugins/friend_plugin.hpp"

#include <asio/co_spawn.hpp>
#include <asio/detached.hpp>
#include <charconv>
#include <unordered_set>

#include "net/failure_codes.hpp"
#include "net/framing.hpp"
#include "net/friend_subjects.hpp"
#include "net/message_reader.hpp"
#include "net/message_writer.hpp"
#include "net/read_error.hpp"
#include "server/peer_text.hpp"
#include "server/presence.hpp"
#include "server/server_settings.hpp"
#include "server/session.hpp"
#include "server/session_registry.hpp"
#include "server/store/database.hpp"
#include "server/web/social_directory.hpp"

namespace server {
namespace {

using net::FriendFailedCodes;
using net::FriendSubjects;

// A payload that reads but is not what the subject carries.
struct BadPayload : std::runtime_error {
  using std::runtime_error::runtime_error;
};

void SendCode(Session& session, std::uint16_t tag, std::uint8_t code) {
  const std::uint8_t payload[1] = {code};
  session.Send(tag, payload);
}

std::string Client(const Session& session) { return "client " + std::to_string(session.Id()); }

// An account id as the friend info string carries it: decimal digits, nothing else.
std::optional<std::int64_t> AccountId(std::string_view text) {
  std::int64_t id = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), id);
  // from_chars stops at the first character that is no digit, so "12a" reads as 12 but ends early
  // and is refused. "0" and "-5" fail the range test, a number too large for 64 bits sets ec, and
  // so does an empty text, which therefore never gets as far as front().
  if (ec != std::errc() || end != text.data() + text.size() || id <= 0 || text.front() == '+') return std::nullopt;
  return id;
}

// Reads the one string of a request; throws net::ReadError or BadPayload when the payload does not
// hold exactly that.
std::string OneString(const net::Message& message) {
  auto reader = message.GetReader();
  std::string text = reader.ReadString();
  if (reader.Remaining() != 0) throw BadPayload("bytes after the last field");
  return text;
}

// Writes the lists one after the other, dropping entries from the end of the last ones until the
// payload fits into one message.
net::MessageWriter WriteLists(std::vector<std::vector<std::string>> lists) {
  // Each round writes the payload anew and, if it is too long, takes one entry off the last list
  // that still has one. For GetAllFriends that means sent requests go first, then received ones,
  // then offline friends, and online friends last.
  for (;;) {
    net::MessageWriter w;
    for (const auto& list : lists) w.WriteStrings(list);
    if (w.Length() <= net::Framing::MaxPayload) return w;
    for (auto it = lists.rbegin(); it != lists.rend(); ++it) {
      if (!it->empty()) {
        it->pop_back();
        break;
      }
    }
  }
}

}  // namespace

// notices_ is built from limits_, so limits_ has to be declared before it in the class: members
// are initialised in the order of their declaration. The third limit is twice the setting for open
// requests, so a setting of 50 gives 100.
FriendPlugin::FriendPlugin(ServerContext& context, const SocialDirectory* social)
    : context_(context),
      social_(social),
      limits_{static_cast<std::size_t>(context.settings.maxFriends),
              static_cast<std::size_t>(context.settings.maxOpenFriendRequests),
              static_cast<std::size_t>(context.settings.maxOpenFriendRequests) * 2},
      notices_(context, limits_.maxFriends) {
  // The handler captures this, so the plug-in has to live as long as presence may call it.
  context_.presence.AddHandler([this](const StoreNotice& n) { notices_.Received(n); });
}

// An account without a Facebook id carries NotFacebookType in that place, so the receiver can tell
// the two kinds apart by the type field.
std::string FriendPlugin::InfoOf(std::int64_t id, const std::string& displayName, const std::string& fbId) {
  return net::WriteFriendInfo(
      {std::to_string(id), displayName, fbId.empty() ? std::string(net::NotFacebookType) : fbId});
}

namespace {
std::string InfoOfEntry(const FriendStore::Entry& e) { return FriendPlugin::InfoOf(e.id, e.displayName, e.fbId); }
std::string InfoOfAccount(const SignedInAccount& a) { return FriendPlugin::InfoOf(a.id, a.displayName, a.fbId); }
// The tags Handle() takes; keep them and its switch in step.
constexpr std::uint16_t kHandledTags[] = {FriendSubjects::FriendRequest, FriendSubjects::AddMyFriends,
                                          FriendSubjects::AcceptRequest, FriendSubjects::DeclineRequest,
                                          FriendSubjects::RemoveFriend,  FriendSubjects::GetOnlineFriends,
                                          FriendSubjects::GetAllFriends};

// The friends among `friends` signed in on any server of a shared store (none for a store of one
// server, where the session registry knows them all).
std::unordered_set<std::int64_t> OnlineInStore(Store& store, const std::vector<FriendStore::Entry>& friends) {
  if (!store.Shared()) return {};
  std::vector<std::int64_t> ids;
  ids.reserve(friends.size());
  for (const auto& f : friends) ids.push_back(f.id);
  const auto online = store.Presence().OnlineAmong(ids);
  return {online.begin(), online.end()};
}
}  // namespace

void FriendPlugin::Note(const Session& session, Log::Level level, const std::string& text) {
  context_.log.Limited(session.Id(), level, text);
}

// Knows the sessions of this server only; the friend lists combine it with OnlineInStore to cover
// the others.
bool FriendPlugin::Online(std::int64_t accountId) const {
  const auto session = context_.sessions.FindByAccount(accountId);
  return session && !session->Stopped();
}

std::span<const std::uint16_t> FriendPlugin::HandledTags() const { return kHandledTags; }

asio::awaitable<void> FriendPlugin::Handle(Session& session, const net::Message& message) {
  switch (message.Tag()) {
    case FriendSubjects::FriendRequest: co_await FriendRequest(session, message); break;
    case FriendSubjects::AddMyFriends: co_await AddMyFriends(session, message); break;
    case FriendSubjects::AcceptRequest: co_await AcceptRequest(session, message); break;
    case FriendSubjects::DeclineRequest: co_await DeclineRequest(session, message); break;
    case FriendSubjects::RemoveFriend: co_await RemoveFriend(session, message); break;
    case FriendSubjects::GetOnlineFriends: co_await GetOnlineFriends(session, message); break;
    case FriendSubjects::GetAllFriends: co_await GetAllFriends(session); break;
    default:
      // The dispatcher lets through only what HandledTags() lists, so a message from there arrives
      // here only when a listed tag has no case above.
      Note(session, Log::Level::Debug,
           Client(session) + " sent friend tag " + std::to_string(message.Tag()) +
               ", which only the server sends; ignored");
      break;
  }
}

// ---------------------------------------------------------------------------------------------
// Requests

asio::awaitable<void> FriendPlugin::FriendRequest(Session& session, const net::Message& message) {
  if (!session.Account()) {
    SendCode(session, FriendSubjects::RequestFailed, FriendFailedCodes::NotSignedIn);
    co_return;
  }
  std::uint32_t friendId = 0;
  try {
    auto reader = message.GetReader();
    friendId = reader.ReadUInt32();
    reader.ReadString();  // the asker's own identity: the session's account says who asks
    // The string just read is thrown away, but it has to be consumed for this count to come out at
    // zero.
    if (reader.Remaining() != 0) throw BadPayload("bytes after the last field");
  } catch (const std::runtime_error& e) {
    Note(session, Log::Level::Warning, "malformed FriendRequest from " + Client(session) + ": " + e.what());
    SendCode(session, FriendSubjects::RequestFailed, FriendFailedCodes::Malformed);
    co_return;
  }
  // A copy, because the session may sign out during the wait below while the account is still
  // needed for the log, the notice and the messages.
  const SignedInAccount me = *session.Account();
  // The client names a session, not an account. Session ids have 16 bits; without the range test
  // 65537 would be cut to 1 and name some other player's session.
  const auto target = friendId <= 0xFFFF ? context_.sessions.Find(static_cast<std::uint16_t>(friendId)) : nullptr;
  if (!target || target->Stopped() || !target->Account()) {
    SendCode(session, FriendSubjects::RequestFailed, FriendFailedCodes::NoSuchPlayer);
    co_return;
  }
  // Also copied before the wait: from here on the request concerns this account, whatever becomes
  // of the session it was found by.
  const SignedInAccount other = *target->Account();
  if (other.id == me.id) {
    Note(session, Log::Level::Info, "FriendRequest from " + Client(session) + " asks its own account; refused");
    SendCode(session, FriendSubjects::RequestFailed, FriendFailedCodes::Malformed);
    co_return;
  }
  FriendStore::RequestResult result{};
  try {
    auto add = context_.database.Run([from = me.id, to = other.id, limits = limits_](Store& store) {
      return store.Friends().AddRequest(from, to, limits);
    });
    result = co_await std::move(add);
  } catch (const std::exception& e) {
    context_.log.Error("storing a friend request of account " + std::to_string(me.id) + " failed: " + e.what());
    // The session may have ended during the wait, so it is asked before anything is sent; the
    // refusals above need no such test, as nothing has been awaited by then.
    if (!session.Stopped()) SendCode(session, FriendSubjects::RequestFailed, FriendFailedCodes::DatabaseError);
    co_return;
  }
  if (result != FriendStore::RequestResult::Stored) {
    // The client gets AlreadyAsked for every result other than Stored; only the log tells a
    // reached limit from the rest.
    if (result == FriendStore::RequestResult::TooMany) {
      Note(session, Log::Level::Info,
           "FriendRequest from " + Client(session) + " refused: too many open requests or friends on one side");
    }
    if (!session.Stopped()) SendCode(session, FriendSubjects::RequestFailed, FriendFailedCodes::AlreadyAsked);
    co_return;
  }
  Note(session, Log::Level::Info,
       "account " + std::to_string(me.id) + " asked account " + std::to_string(other.id) + " to be friends");
  // Searched by account and not through target, since the player may have come back under another
  // session while the store was working.
  if (auto asked = context_.sessions.FindByAccount(other.id); asked && !asked->Stopped()) {
    net::MessageWriter w;
    w.WriteString(InfoOfAccount(me));
    asked->Send(FriendSubjects::FriendRequest, w);
  } else {
    // The player has left this server since the check above and may be on another one. Publish
    // does nothing when the store is not shared.
    notices_.Publish(StoreNotice::Kind::FriendRequest, me.id, other.id);
  }
  if (!session.Stopped()) {
    net::MessageWriter w;
    // Each side receives the info of the other: the asked player that of the asker, and the asker
    // that of the asked player.
    w.WriteString(InfoOfAccount(other));
    session.Send(FriendSubjects::RequestSuccess, w);
  }
}

// Tells both sides of a friendship that the store already holds; the order matters, because
// another server checks the store before it delivers the notice sent here. otherElsewhere says
// that the shared store shows the other player as signed in, which the session registry of this
// server cannot know.
void FriendPlugin::Befriended(Session& session, const SignedInAccount& me, const FriendStore::Entry& other,
                              bool otherElsewhere) {
  Note(session, Log::Level::Info,
       "accounts " + std::to_string(me.id) + " and " + std::to_string(other.id) + " are now friends");
  const auto otherSession = context_.sessions.FindByAccount(other.id);
  const bool otherOnline = otherSession && !otherSession->Stopped();
  if (!otherOnline) notices_.Publish(StoreNotice::Kind::FriendAccepted, me.id, other.id);
  if (!session.Stopped()) {
    net::MessageWriter w;
    // The flag tells the receiver whether the new friend is online, here or on another server.
    w.WriteString(InfoOfEntry(other)).WriteBool(otherOnline || otherElsewhere);
    session.Send(FriendSubjects::AcceptRequestSuccess, w);
  }
  if (otherOnline) {
    net::MessageWriter w;
    // For the other player the flag describes this session, which may have stopped while the
    // friendship was being stored.
    w.WriteString(InfoOfAccount(me)).WriteBool(!session.Stopped());
    otherSession->Send(FriendSubjects::AcceptRequestSuccess, w);
  }
}

// Finds the account behind a Facebook entry, but only if the social directory lists that id among
// the friends of the sender's own Facebook user; the client's word alone is not enough. The
// parameters are references, so the caller has to keep all three alive until the awaited result is
// there, as AddMyFriends does with its locals.
asio::awaitable<std::optional<FriendStore::Entry>> FriendPlugin::FacebookFriend(const Session& session,
                                                                                const SignedInAccount& me,
                                                                                const net::FriendInfo& entry) {
  // A server without a directory, an account without a Facebook id and a user the directory does
  // not have all end in a null user and are refused alike.
  const SocialDirectory::User* user = social_ && !me.fbId.empty() ? social_->Find(me.fbId) : nullptr;
  if (!user || !user->friends.contains(entry.Id)) {
    Note(session, Log::Level::Info,
         "AddMyFriends from " + Client(session) + ": \"" + PeerText(entry.Id) +
             "\" is not a friend of its Facebook user in the social directory; ignored");
    co_return std::nullopt;
  }
  auto find = context_.database.Run([fbId = entry.Id](Store& store) { return store.Friends().FindByFbId(fbId); });
  auto other = co_await std::move(find);
  if (!other) {
    context_.log.Debug("AddMyFriends from " + Client(session) + ": Facebook friend \"" + PeerText(entry.Id) +
                       "\" has no account yet");
  }
  co_return other;
}

// Works through the sender's list one entry at a time. A Facebook entry makes a friendship on the
// strength of the social directory; any other entry has to name an account with an open request to
// the sender. An unusable entry is skipped, while an exception from the store ends the loop;
// friendships made before that stay and are still reported at the end.
asio::awaitable<void> FriendPlugin::AddMyFriends(Session& session, const net::Message& message) {
  if (!session.Account()) {
    Note(session, Log::Level::Warning, "AddMyFriends from " + Client(session) + ", which is not signed in; ignored");
    co_return;
  }
  std::vector<std::string> entries;
  try {
    auto reader = message.GetReader();
    entries = reader.ReadStrings();
    reader.ReadString();  // the sender's own identity: the session's account says who it is
    if (reader.Remaining() != 0) throw BadPayload("bytes after the last field");
  } catch (const std::runtime_error& e) {
    Note(session, Log::Level::Warning,
         "malformed AddMyFriends from " + Client(session) + ": " + e.what() + "; ignored");
    co_return;
  }
  const SignedInAccount me = *session.Account();
  // Bounds the store work one message can cause: with a limit of 200, a list of 500 entries gives
  // at most 200 rounds.
  if (entries.size() > limits_.maxFriends) {
    Note(session, Log::Level::Info,
         "AddMyFriends from " + Client(session) + " names " + std::to_string(entries.size()) +
             " friends; only the first " + std::to_string(limits_.maxFriends) + " are looked at");
    entries.resize(limits_.maxFriends);
  }
  bool anyAccepted = false;
  try {
    for (const auto& text : entries) {
      // Asked again in each round, since the session may have ended while the previous entry
      // waited for the store.
      if (session.Stopped()) co_return;
      const auto entry = net::ReadFriendInfo(text);
      if (!entry) {
        Note(session, Log::Level::Info,
             "AddMyFriends from " + Client(session) + ": \"" + PeerText(text) + "\" is no friend entry; ignored");
        continue;
      }
      if (entry->Type == net::FacebookListType) {
        auto lookup = FacebookFriend(session, me, *entry);
        const auto other = co_await std::move(lookup);
        // Without an account there is nobody to befriend yet, and an account is not made its own
        // friend.
        if (!other || other->id == me.id) continue;
        // Has three outcomes: false when the two are friends already, true for a new friendship,
        // and empty when Befriend refuses. Asking AreFriends first keeps an existing friendship
        // from being counted against the limits or announced again.
        auto befriend = context_.database.Run([a = me.id, b = other->id, limits = limits_](Store& store) {
          if (store.Friends().AreFriends(a, b)) return std::optional<bool>(false);
          return store.Friends().Befriend(a, b, limits) ? std::optional<bool>(true) : std::nullopt;
        });
        const auto made = co_await std::move(befriend);
        if (!made) {
          Note(session, Log::Level::Info, "AddMyFriends from " + Client(session) + ": friend limit reached; ignored");
          continue;
        }
        // Set for existing friends as well, so a client that sends the same list again still gets
        // its final answer; the two players are told only when the friendship is new.
        anyAccepted = true;
        if (*made) Befriended(session, me, *other);
        continue;
      }
      const auto id = AccountId(entry->Id);
      if (!id || *id == me.id) {
        Note(session, Log::Level::Info,
             "AddMyFriends from " + Client(session) + ": \"" + PeerText(entry->Id) + "\" is no other account; ignored");
        continue;
      }
      // from is the account that asked and to is the sender, who now accepts; swapped, they would
      // look for a request in the other direction. The friend's entry is read in the same run
      // because Befriended needs its name and Facebook id.
      auto accept = context_.database.Run([from = *id, to = me.id, limits = limits_](Store& store) {
        const auto result = store.Friends().Accept(from, to, limits);
        return std::make_pair(
            result, result == FriendStore::AcceptResult::Accepted ? store.Friends().FindById(from) : std::nullopt);
      });
      const auto [result, other] = co_await std::move(accept);
      if (result != FriendStore::AcceptResult::Accepted || !other) {
        Note(session, Log::Level::Info,
             "AddMyFriends from " + Client(session) + ": account " + std::to_string(*id) +
                 (result == FriendStore::AcceptResult::TooMany ? " would pass a friend limit"
                                                               : " sent it no open request") +
                 "; ignored");
        continue;
      }
      anyAccepted = true;
      Befriended(session, me, *other);
    }
  } catch (const std::exception& e) {
    context_.log.Error("AddMyFriends of account " + std::to_string(me.id) + " failed: " + e.what());
  }
  // One message without a payload stands for the whole list. When nothing was accepted the client
  // hears nothing, and the reasons are found only in the log.
  if (anyAccepted && !session.Stopped()) session.Send(FriendSubjects::AddFriendSucessfully);
}

// The account a signed-in sender names by one friend entry (AcceptRequest, DeclineRequest,
// RemoveFriend); otherwise the refusal is sent under `failed` and nothing is returned.
std::optional<std::int64_t> FriendPlugin::OtherAccount(Session& session, const net::Message& message,
                                                       std::uint16_t failed, const char* what) {
  if (!session.Account()) {
    SendCode(session, failed, FriendFailedCodes::NotSignedIn);
    return std::nullopt;
  }
  try {
    const auto entry = net::ReadFriendInfo(OneString(message));
    // A text that is no friend entry and an entry whose id is no account number both come out
    // empty here. The throw below then puts them on the same path as an unreadable payload, so the
    // client gets Malformed for all three.
    if (const auto id = entry ? AccountId(entry->Id) : std::nullopt) return id;
    throw BadPayload("no friend entry of an account");
  } catch (const std::runtime_error& e) {
    Note(session, Log::Level::Warning, std::string("malformed ") + what + " from " + Client(session) + ": " + e.what());
    SendCode(session, failed, FriendFailedCodes::Malformed);
    return std::nullopt;
  }
}

asio::awaitable<void> FriendPlugin::AcceptRequest(Session& session, const net::Message& message) {
  constexpr auto Failed = FriendSubjects::AcceptRequestFailed;
  const std::optional<std::int64_t> id = OtherAccount(session, message, Failed, "AcceptRequest");
  if (!id) co_return;
  // OtherAccount returns an id only for a signed-in session and nothing has been awaited since, so
  // the account is there to be copied.
  const SignedInAccount me = *session.Account();
  try {
    auto accept = context_.database.Run([from = *id, to = me.id, limits = limits_](Store& store) {
      const auto result = store.Friends().Accept(from, to, limits);
      auto other = result == FriendStore::AcceptResult::Accepted ? store.Friends().FindById(from) : std::nullopt;
      // Asked in the same run, which spares a second wait before answering. It has to be worked
      // out before other is moved into the tuple. For a store of one server it is false, and
      // Befriended then relies on the session registry alone.
      const bool elsewhere = other && !OnlineInStore(store, {*other}).empty();
      return std::make_tuple(result, std::move(other), elsewhere);
    });
    const auto [result, other, elsewhere] = co_await std::move(accept);
    if (result != FriendStore::AcceptResult::Accepted || !other) {
      Note(session, Log::Level::Info,
           "AcceptRequest from " + Client(session) + ": account " + std::to_string(*id) + " sent it no open request");
      if (!session.Stopped()) SendCode(session, Failed, FriendFailedCodes::Malformed);
      co_return;
    }
    Befriended(session, me, *other, elsewhere);
  } catch (const std::exception& e) {
    context_.log.Error("AcceptRequest of account " + std::to_string(me.id) + " failed: " + e.what());
    if (!session.Stopped()) SendCode(session, Failed, FriendFailedCodes::DatabaseError);
  }
}

// Answers only the player who declines; the one who asked gets no message about it from here.
asio::awaitable<void> FriendPlugin::DeclineRequest(Session& session, const net::Message& message) {
  constexpr auto Failed = FriendSubjects::DeclineRequestFailed;
  const std::optional<std::int64_t> id = OtherAccount(session, message, Failed, "DeclineRequest");
  if (!id) co_return;
  const std::int64_t me = session.Account()->id;
  try {
    auto decline = context_.database.Run([from = *id, to = me](Store& store) {
      // Empty when there was no request to decline and also when the asker's account is not found;
      // the client gets Malformed in either case.
      return store.Friends().Decline(from, to) ? store.Friends().FindById(from) : std::nullopt;
    });
    const auto other = co_await std::move(decline);
    if (session.Stopped()) co_return;
    if (!other) {
      SendCode(session, Failed, FriendFailedCodes::Malformed);
      co_return;
    }
    net::MessageWriter w;
    // Laid out like the answer to an acceptance, info first and then a flag. Here the flag is
    // fixed at false and says nothing about whether the other player is online.
    w.WriteString(InfoOfEntry(*other)).WriteBool(false);
    session.Send(FriendSubjects::DeclineRequestSuccess, w);
  } catch (const std::exception& e) {
    context_.log.Error("DeclineRequest of account " + std::to_string(me) + " failed: " + e.what());
    if (!session.Stopped()) SendCode(session, Failed, FriendFailedCodes::DatabaseError);
  }
}

// Ends a friendship from one side and answers only the player who asked for it; the former friend
// is sent nothing from here.
asio::awaitable<void> FriendPlugin::RemoveFriend(Session& session, const net::Message& message) {
  constexpr auto Failed = FriendSubjects::RemoveFriendFailed;
  const std::optional<std::int64_t> id = OtherAccount(session, message, Failed, "RemoveFriend");
  if (!id) co_return;
  const std::int64_t me = session.Account()->id;
  try {
    auto remove = context_.database.Run([a = me, b = *id](Store& store) {
      // The removed friend's entry is read after the removal, because the answer carries its full
      // info string and the request is used only for its id.
      return store.Friends().Remove(a, b) ? store.Friends().FindById(b) : std::nullopt;
    });
    const auto other = co_await std::move(remove);
    if (session.Stopped()) co_return;
    if (!other) {
      SendCode(session, Failed, FriendFailedCodes::Malformed);
      co_return;
    }
    Note(session, Log::Level::Info,
         "accounts " + std::to_string(me) + " and " + std::to_string(other->id) + " are no longer friends");
    net::MessageWriter w;
    w.WriteString(InfoOfEntry(*other)).WriteBool(Online(other->id));
    session.Send(FriendSubjects::RemoveFriendSuccess, w);
  } catch (const std::exception& e) {
    context_.log.Error("RemoveFriend of account " + std::to_string(me) + " failed: " + e.what());
    if (!session.Stopped()) SendCode(session, Failed, FriendFailedCodes::DatabaseError);
  }
}

asio::awaitable<void> FriendPlugin::GetOnlineFriends(Session& session, const net::Message& message) {
  // Both list requests refuse under this one tag, so a client cannot tell from the tag alone which
  // of the two failed.
  constexpr auto Failed = FriendSubjects::GetAllFriendsFailed;
  if (!session.Account()) {
    SendCode(session, Failed, FriendFailedCodes::NotSignedIn);
    co_return;
  }
  try {
    // Called for its check alone: it throws when the payload is not exactly one string.
    OneString(message);  // the sender's own identity: the session's account says whose friends
  } catch (const std::runtime_error& e) {
    Note(session, Log::Level::Warning, "malformed GetOnlineFriends from " + Client(session) + ": " + e.what());
    SendCode(session, Failed, FriendFailedCodes::Malformed);
    co_return;
  }
  const std::int64_t me = session.Account()->id;
  try {
    auto list = context_.database.Run([me, limit = limits_.maxFriends](Store& store) {
      auto friends = store.Friends().FriendsOf(me, limit);
      // Has to run before friends is moved into the pair, as it builds its query from that list.
      auto elsewhere = OnlineInStore(store, friends);
      return std::make_pair(std::move(friends), std::move(elsewhere));
    });
    const auto [friends, elsewhere] = co_await std::move(list);
    if (session.Stopped()) co_return;
    std::vector<std::string> online, offline;
    // A friend counts as online if it has a running session here or the shared store shows it
    // signed in. The registry is asked after the wait, so it reflects who is here at the moment of
    // the answer.
    for (const auto& f : friends) {
      (Online(f.id) || elsewhere.contains(f.id) ? online : offline).push_back(InfoOfEntry(f));
    }
    // The receiver tells the lists apart by position, online before offline. With this order
    // WriteLists gives up offline friends first when the payload is too long.
    session.Send(FriendSubjects::GetOnlineFriends, WriteLists({std::move(online), std::move(offline)}));
  } catch (const std::exception& e) {
    context_.log.Error("GetOnlineFriends of account " + std::to_string(me) + " failed: " + e.what());
    if (!session.Stopped()) SendCode(session, Failed, FriendFailedCodes::DatabaseError);
  }
}

// Sends the friends together with the open requests in both directions. The message itself is not
// passed in, so its payload is not checked, unlike that of GetOnlineFriends.
asio::awaitable<void> FriendPlugin::GetAllFriends(Session& session) {
  constexpr auto Failed = FriendSubjects::GetAllFriendsFailed;
  if (!session.Account()) {
    SendCode(session, Failed, FriendFailedCodes::NotSignedIn);
    co_return;
  }
  const std::int64_t me = session.Account()->id;
  try {
    // All the lists are read in one run, so the answer needs a single wait, and each read is held
    // to its own limit.
    auto read = context_.database.Run([me, limits = limits_](Store& store) {
      auto friends = store.Friends().FriendsOf(me, limits.maxFriends);
      auto elsewhere = OnlineInStore(store, friends);
      return std::make_tuple(std::move(friends), std::move(elsewhere),
                             store.Friends().RequestsTo(me, limits.maxAskedOf),
                             store.Friends().RequestsFrom(me, limits.maxOpenRequests));
    });
    // asked holds the requests made to this account and asking the ones it made itself; they
    // become received and sent below.
    const auto [friends, elsewhere, asked, asking] = co_await std::move(read);
    if (session.Stopped()) co_return;
    std::vector<std::string> online, offline, received, sent;
    for (const auto& f : friends) {
      (Online(f.id) || elsewhere.contains(f.id) ? online : offline).push_back(InfoOfEntry(f));
    }
    for (const auto& r : asked) received.push_back(InfoOfEntry(r));
    for (const auto& r : asking) sent.push_back(InfoOfEntry(r));
    session.Send(FriendSubjects::GetAllFriends,
                 WriteLists({std::move(online), std::move(offline), std::move(received), std::move(sent)}));
  } catch (const std::exception& e) {
    context_.log.Error("GetAllFriends of account " + std::to_string(me) + " failed: " + e.what());
    if (!session.Stopped()) SendCode(session, Failed, FriendFailedCodes::DatabaseError);
  }
}

// ---------------------------------------------------------------------------------------------
// Presence

void FriendPlugin::OnSignedIn(Session& session) {
  // Keeps a copy of the account, since the notice may be handled after the session has gone. The
  // session must already hold its account when this is called.
  presence_.push_back({true, *session.Account()});
  if (!presenceRunning_) {
    presenceRunning_ = true;
    // The coroutine runs detached and works on this object, so the plug-in has to outlive it.
    asio::co_spawn(context_.io, SendPresence(), asio::detached);
  }
}

void FriendPlugin::OnSignedOut(Session&, const SignedInAccount& account) {
  // Uses the same queue as the sign-ins, so a player who leaves and comes straight back is
  // reported to friends in that order. The account comes from the caller and the session is not
  // consulted.
  presence_.push_back({false, account});
  if (!presenceRunning_) {
    presenceRunning_ = true;
    asio::co_spawn(context_.io, SendPresence(), asio::detached);
  }
}

asio::awaitable<void> FriendPlugin::SendPresence() {
  while (!presence_.empty()) {
    // Taken off before the wait, so a notice that fails is logged once and the loop goes on with
    // the next.
    const PresenceNotice notice = std::move(presence_.front());
    presence_.pop_front();
    try {
      auto list = context_.database.Run([id = notice.account.id, limit = limits_.maxFriends](Store& store) {
        return store.Friends().FriendsOf(id, limit);
      });
      const auto friends = co_await std::move(list);
      // Built once and sent unchanged to each friend with a session here.
      net::MessageWriter w;
      if (notice.signedIn) {
        w.WriteString(InfoOfAccount(notice.account));
      } else {
        // A sign-out carries the bare id, while a sign-in carries the whole info string with name
        // and Facebook id.
        w.WriteString(std::to_string(notice.account.id));
      }
      for (const auto& f : friends) {
        if (auto s = context_.sessions.FindByAccount(f.id); s && !s->Stopped()) {
          s->Send(notice.signedIn ? FriendSubjects::FriendLoggedIn : FriendSubjects::FriendLoggedOut, w);
        }
      }
      // Other servers look up the friends themselves, so the notice needs only the account id. It
      // goes out even if friends were told here, because others may be signed in elsewhere; a
      // player without friends needs none.
      if (!friends.empty()) {
        notices_.Publish(notice.signedIn ? StoreNotice::Kind::SignedIn : StoreNotice::Kind::SignedOut,
                         notice.account.id);
      }
    } catch (const std::exception& e) {
      context_.log.Error("telling the friends of account " + std::to_string(notice.account.id) + " that it signed " +
                         (notice.signedIn ? "in" : "out") + " failed: " + e.what());
    }
  }
  // No suspension lies between the last look at the queue and this line. A sign-in or sign-out
  // therefore either is seen by the loop or finds the flag cleared and starts a new coroutine.
  presenceRunning_ = false;
}

}  // namespace server
