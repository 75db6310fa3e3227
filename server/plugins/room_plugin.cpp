/*
 * Answers the room requests of connected players and keeps the rooms they sit in. Three containers
 * describe that state and must change together: rooms_ holds the rooms by order of creation,
 * orderOf_ leads from a room id to that order, and roomOfMember_ leads from a connection to its
 * room id. Create and Join fill them after waiting for the horse check, while the other requests
 * run without suspending. Leaving, signing out, disconnecting and being dropped as silent all end
 * in RemoveMember, which empties the containers again and passes on the host role.
 */
#include "server/plugins/room_plugin.hpp"

#include <algorithm>

#include "net/framing.hpp"
#include "net/horse_catalogue.hpp"
#include "net/message_writer.hpp"
#include "net/read_error.hpp"
#include "net/room_record.hpp"
#include "net/room_subjects.hpp"
#include "server/log.hpp"
#include "server/peer_text.hpp"
#include "server/server_settings.hpp"
#include "server/session.hpp"
#include "server/session_registry.hpp"
#include "server/store/database.hpp"
#include "server/store/horse_store.hpp"

namespace server {
namespace {

using net::RoomSubjects;

void SendCode(Session& session, std::uint16_t tag, std::uint8_t code) {
  const std::uint8_t payload[1] = {code};
  session.Send(tag, payload);
}

std::string Client(const Session& session) { return "client " + std::to_string(session.Id()); }

// Bytes of a room record on the wire (the name travels as UTF-16).
std::size_t RoomRecordSize(const RoomPlugin::Room& room) {
  // GetOpenRooms measures a record with this before writing it, so the sum must stay in step with
  // what WriteRoom puts into the message.
  std::size_t units = 0;
  for (unsigned char c : room.name) {
    if ((c & 0xC0) != 0x80) ++units;  // a code point starts here
    if ((c & 0xF8) == 0xF0) ++units;  // four-byte sequences need a surrogate pair
  }
  // The name "Derby" has 5 units and gives 2 + 4 + 10 + 3 = 19 bytes. A single four-byte character
  // counts 2 units and gives 13.
  return 2 + 4 + 2 * units + 3;
}

// The tags Handle() takes; keep them and its switch in step.
constexpr std::uint16_t kHandledTags[] = {RoomSubjects::Create,       RoomSubjects::Join,      RoomSubjects::Leave,
                                          RoomSubjects::GetOpenRooms, RoomSubjects::StartGame, RoomSubjects::PingSend,
                                          RoomSubjects::KickPlayer};

}  // namespace

RoomPlugin::RoomPlugin(ServerContext& context) : context_(context) {}

std::span<const std::uint16_t> RoomPlugin::HandledTags() const { return kHandledTags; }

// Only the two requests that suspend are awaited here; the rest takes the same path as a direct
// call of HandleNow.
asio::awaitable<void> RoomPlugin::Handle(Session& session, const net::Message& message) {
  switch (message.Tag()) {
    case RoomSubjects::Create: co_await Create(session, message); break;
    case RoomSubjects::Join: co_await Join(session, message); break;
    default: HandleNow(session, message); break;
  }
}

// Everything but creating and joining is handled at once; those two read the account's horses
// from the store first.
bool RoomPlugin::HandleNow(Session& session, const net::Message& message) {
  switch (message.Tag()) {
    case RoomSubjects::Create:
    // False tells the caller that nothing was done yet and the message still has to go through
    // Handle.
    case RoomSubjects::Join: return false;
    case RoomSubjects::Leave: Leave(session); break;
    case RoomSubjects::GetOpenRooms: GetOpenRooms(session); break;
    case RoomSubjects::StartGame: StartGame(session, message); break;
    case RoomSubjects::PingSend: PingSend(session, message); break;
    case RoomSubjects::KickPlayer: KickPlayer(session, message); break;
    default:
      // The sender gets no answer, and the message still counts as handled.
      context_.log.Debug(Client(session) + " sent room tag " + std::to_string(message.Tag()) +
                         ", which only the server sends; ignored");
      break;
  }
  return true;
}

// Sign-out and disconnect may both come for one session; the second finds no membership and
// RemoveMember returns at once.
void RoomPlugin::OnSignedOut(Session& session, const SignedInAccount&) { RemoveMember(session.Id(), "signed out"); }

void RoomPlugin::OnSessionClosed(Session& session) { RemoveMember(session.Id(), "disconnected"); }

// ---------------------------------------------------------------------------------------------
// Requests

asio::awaitable<bool> RoomPlugin::MayRide(Session& session, std::int32_t horse, const char* what) {
  // The id is copied before the wait, because the session can sign out meanwhile. Account() is
  // dereferenced unchecked, so callers must have refused signed-out sessions first.
  const std::int64_t account = session.Account()->id;
  // Horse 0 needs no ownership and skips the store. Negative numbers and those from Count upwards
  // skip it too, but stay refused.
  bool owned = horse == 0;
  if (!owned && horse > 0 && horse < net::HorseCatalogue::Count) {
    try {
      const auto horses =
          co_await context_.database.Run([account](Store& store) { return store.Horses().Owned(account); });
      owned = std::find(horses.begin(), horses.end(), horse) != horses.end();
    } catch (const std::exception& e) {
      // A failed read leaves `owned` false, so the request is refused rather than let through.
      context_.log.Error("reading the horses of account " + std::to_string(account) + " failed: " + e.what());
    }
  }
  // The session may have stopped, signed out or changed to another account during the wait; an
  // answer found for the old account must not count for the new one.
  if (session.Stopped() || !session.Account() || session.Account()->id != account) co_return false;
  if (!owned) {
    context_.log.Limited(session.Id(), Log::Level::Warning,
                         std::string(what) + " from " + Client(session) + " refused: account " +
                             std::to_string(account) + " does not own horse " + std::to_string(horse));
  }
  co_return owned;
}

// The cheap checks come first and the store is read only for a well-formed request. Each refusal
// sends one CreateFailed code, except when the session has stopped meanwhile.
asio::awaitable<void> RoomPlugin::Create(Session& session, const net::Message& message) {
  if (!session.Account()) {
    SendCode(session, RoomSubjects::CreateFailed, RoomFailedCodes::NotSignedIn);
    co_return;
  }
  std::string name;
  bool visible = true;
  std::int32_t selType = 0;
  std::uint8_t mode = 0;
  try {
    auto reader = message.GetReader();
    name = reader.ReadString();
    visible = reader.ReadBool();
    selType = reader.ReadInt32();
    mode = reader.ReadByte();
  } catch (const net::ReadError& e) {
    context_.log.Limited(session.Id(), Log::Level::Warning,
                         "malformed Create from " + Client(session) + ": " + e.what());
    SendCode(session, RoomSubjects::CreateFailed, RoomFailedCodes::Malformed);
    co_return;
  }
  // Here the bytes were readable but the values are out of range; the client gets the same code as
  // for a message that cannot be read.
  if (!ValidName(name) || mode >= ModeCount) {
    context_.log.Limited(session.Id(), Log::Level::Warning,
                         "Create from " + Client(session) + " refused: a room name of 1 to " +
                             std::to_string(MaxNameLength) + " printable characters and a mode below " +
                             std::to_string(ModeCount) + " are needed");
    SendCode(session, RoomSubjects::CreateFailed, RoomFailedCodes::Malformed);
    co_return;
  }
  // The horse travels to every member as the rider's horse: only one the account may ride.
  if (!co_await MayRide(session, selType, "Create")) {
    if (!session.Stopped()) SendCode(session, RoomSubjects::CreateFailed, RoomFailedCodes::Malformed);
    co_return;
  }
  // Checked after the wait, not before it: no suspension lies between this point and the inserts
  // below, so no other coroutine on the same thread can put the session into a room in between.
  if (roomOfMember_.contains(session.Id())) {
    SendCode(session, RoomSubjects::CreateFailed, RoomFailedCodes::AlreadyInRoom);
    co_return;
  }
  const auto id = AllocateRoomId();
  if (!id) {
    context_.log.Error("Create from " + Client(session) + " refused: every room id is in use");
    SendCode(session, RoomSubjects::CreateFailed, RoomFailedCodes::Malformed);
    co_return;
  }

  Room room;
  room.id = *id;
  room.name = std::move(name);
  room.mode = mode;
  room.visible = visible;
  room.hostId = session.Id();
  // The creator takes slot 0 and is the host. Its lastHeard starts now, so it is not counted as
  // silent before it has sent a probe.
  room.members.push_back(Member{session.Id(), session.Account()->displayName, std::to_string(session.Account()->id),
                                selType, 0, std::chrono::steady_clock::now()});
  // The order number only grows and is not reused when a room goes, which is what lets
  // GetOpenRooms list the oldest rooms first by walking rooms_.
  const std::uint64_t order = nextOrder_++;
  orderOf_[room.id] = order;
  roomOfMember_[session.Id()] = room.id;
  // `room` is moved from here on, so the code below reads the stored room through `made`.
  const Room& made = rooms_.emplace(order, std::move(room)).first->second;

  // Everything from the room is read before the send.
  net::MessageWriter w;
  // The reply is the room record followed by one player record, that of the creator.
  WriteRoom(w, made);
  WritePlayer(w, made, made.members.front());
  context_.log.Info(Client(session) + " created room " + std::to_string(made.id) + " \"" + PeerText(made.name) +
                    "\" (mode " + std::to_string(made.mode) + ")");
  session.Send(RoomSubjects::CreateSuccess, w);
}

// Follows the same sequence as Create, with the room itself looked up last.
asio::awaitable<void> RoomPlugin::Join(Session& session, const net::Message& message) {
  if (!session.Account()) {
    SendCode(session, RoomSubjects::JoinFailed, RoomFailedCodes::NotSignedIn);
    co_return;
  }
  std::uint16_t roomId = 0;
  std::int32_t selType = 0;
  try {
    auto reader = message.GetReader();
    roomId = reader.ReadUInt16();
    selType = reader.ReadInt32();
  } catch (const net::ReadError& e) {
    context_.log.Limited(session.Id(), Log::Level::Warning, "malformed Join from " + Client(session) + ": " + e.what());
    SendCode(session, RoomSubjects::JoinFailed, RoomFailedCodes::Malformed);
    co_return;
  }
  if (!co_await MayRide(session, selType, "Join")) {
    if (!session.Stopped()) SendCode(session, RoomSubjects::JoinFailed, RoomFailedCodes::Malformed);
    co_return;
  }
  // As in Create, this has to follow the wait, since the membership may have changed during it.
  if (roomOfMember_.contains(session.Id())) {
    SendCode(session, RoomSubjects::JoinFailed, RoomFailedCodes::AlreadyInRoom);
    co_return;
  }
  // A pointer fetched before the wait could be left dangling, because the room is erased when its
  // last member leaves.
  Room* room = MutableRoom(roomId);
  // The client gets RoomGone for each of the four reasons; only the log tells them apart. The null
  // test must stay first, as the others read the room.
  if (!room || room->raceStarted || room->closed || room->members.size() >= Capacity) {
    context_.log.Info(Client(session) + " could not join room " + std::to_string(roomId) + ": " +
                      (!room               ? "it does not exist"
                       : room->raceStarted ? "its race has started"
                       : room->closed      ? "its field is complete"
                                           : "it is full"));
    SendCode(session, RoomSubjects::JoinFailed, RoomFailedCodes::RoomGone);
    co_return;
  }

  // Takes the lowest free slot, so a gap left by a leaver is filled again: with slots 0 and 2
  // taken the newcomer gets 1. The room has fewer than Capacity members here, so the search ends
  // at Capacity - 1 at the latest.
  std::int32_t slot = 0;
  while (std::any_of(room->members.begin(), room->members.end(), [slot](const Member& m) { return m.posi == slot; }))
    ++slot;
  // Appending keeps the list in order of joining. The code below finds the newcomer with back(),
  // and RemoveMember picks the next host with front().
  room->members.push_back(Member{session.Id(), session.Account()->displayName, std::to_string(session.Account()->id),
                                 selType, slot, std::chrono::steady_clock::now()});
  roomOfMember_[session.Id()] = room->id;

  // Both messages are written before anything is sent.
  net::MessageWriter all;
  // The newcomer gets the room and all its players, itself included; the others get only the
  // newcomer's record.
  WriteRoom(all, *room);
  for (const Member& m : room->members) WritePlayer(all, *room, m);
  net::MessageWriter one;
  WritePlayer(one, *room, room->members.back());
  // The shared pointers keep the sessions alive through the sends, and the loop no longer depends
  // on the member list.
  const auto others = OthersIn(*room, session.Id());
  context_.log.Info(Client(session) + " joined room " + std::to_string(room->id) + " on slot " + std::to_string(slot));

  session.Send(RoomSubjects::JoinSuccess, all);
  for (const auto& other : others) other->Send(RoomSubjects::PlayerJoined, one);
}

void RoomPlugin::Leave(Session& session) {
  if (!roomOfMember_.contains(session.Id())) {
    // Leaving is idempotent for a signed-in player (one dropped from its room still gets back to the
    // menu); after a sign-out the client is already on its way to sign-in and must not be sent
    // elsewhere.
    if (session.Account()) session.Send(RoomSubjects::LeaveSuccess);
    return;
  }
  // The membership ends before the confirmation goes out, so a client that has LeaveSuccess can
  // create or join at once without meeting AlreadyInRoom.
  RemoveMember(session.Id(), "left");
  session.Send(RoomSubjects::LeaveSuccess);
}

void RoomPlugin::GetOpenRooms(Session& session) {
  if (!session.Account()) {
    session.Send(RoomSubjects::GetOpenRoomsFailed);
    return;
  }
  // Oldest rooms first; the list stops where one more room would not fit into a message.
  net::MessageWriter w;
  std::size_t bytes = 0;
  for (const auto& [order, room] : rooms_) {
    // Apart from visibility these are the conditions Join refuses on. An invisible room is left
    // out of the list but can still be joined by its id.
    if (!room.visible || room.raceStarted || room.closed || room.members.size() >= Capacity) continue;
    const std::size_t size = RoomRecordSize(room);
    // Stops at the first room that does not fit, even if a later one with a shorter name would.
    // With no open room the message goes out empty.
    if (bytes + size > net::Framing::MaxPayload) break;
    WriteRoom(w, room);
    bytes += size;
  }
  session.Send(RoomSubjects::GetOpenRooms, w);
}

void RoomPlugin::StartGame(Session& session, const net::Message& message) {
  if (!session.Account()) {
    SendCode(session, RoomSubjects::StartGameFailed, RoomFailedCodes::NotSignedIn);
    return;
  }
  std::uint16_t roomId = 0;
  try {
    auto reader = message.GetReader();
    roomId = reader.ReadUInt16();
  } catch (const net::ReadError& e) {
    context_.log.Limited(session.Id(), Log::Level::Warning,
                         "malformed StartGame from " + Client(session) + ": " + e.what());
    SendCode(session, RoomSubjects::StartGameFailed, RoomFailedCodes::Malformed);
    return;
  }
  Room* room = MutableRoomOf(session.Id());
  // The room is found through the sender's membership, and the id in the message only has to agree
  // with it. Someone in no room is therefore refused with NotHost as well.
  if (!room || room->id != roomId || room->hostId != session.Id()) {
    context_.log.Info("StartGame for room " + std::to_string(roomId) + " from " + Client(session) +
                      " refused: not the host of that room");
    SendCode(session, RoomSubjects::StartGameFailed, RoomFailedCodes::NotHost);
    return;
  }
  // This neither closes the room nor marks the race as started: joining and listing go by `closed`
  // and `raceStarted`, which CloseToJoins and MarkRaceStarted set.
  room->opened = true;
  session.Send(RoomSubjects::StartGameSuccess);
}

// Probes get no failure reply; a bad one is logged and dropped.
void RoomPlugin::PingSend(Session& session, const net::Message& message) {
  std::uint16_t roomId = 0;
  try {
    auto reader = message.GetReader();
    roomId = reader.ReadUInt16();
  } catch (const net::ReadError& e) {
    context_.log.Limited(session.Id(), Log::Level::Warning,
                         "malformed PingSend from " + Client(session) + ": " + e.what());
    return;
  }
  Room* room = MutableRoomOf(session.Id());
  if (!room || room->id != roomId) {
    context_.log.Debug("PingSend for room " + std::to_string(roomId) + " from " + Client(session) +
                       ", which is not in it; dropped");
    return;
  }
  // This time is what KickPlayer measures silence from, so it is refreshed before the probe is
  // passed on.
  for (Member& m : room->members) {
    if (m.id == session.Id()) m.lastHeard = std::chrono::steady_clock::now();
  }
  // The sender's id travels high byte first: connection 300 (0x012C) becomes 0x01, 0x2C.
  const std::uint8_t sender[2] = {static_cast<std::uint8_t>(session.Id() >> 8),
                                  static_cast<std::uint8_t>(session.Id())};
  SendToOthers(*room, session.Id(), RoomSubjects::PingSend, sender);
}

void RoomPlugin::KickPlayer(Session& session, const net::Message& message) {
  std::uint16_t roomId = 0;
  std::uint32_t target = 0;
  try {
    auto reader = message.GetReader();
    roomId = reader.ReadUInt16();
    target = reader.ReadUInt32();
  } catch (const net::ReadError& e) {
    context_.log.Limited(session.Id(), Log::Level::Warning,
                         "malformed KickPlayer from " + Client(session) + ": " + e.what());
    return;
  }
  const Room* room = RoomOf(session.Id());
  // Without a room the iterator is only a placeholder. The condition below tests `room` first, so
  // it is not compared or dereferenced in that case.
  const auto member = room ? std::find_if(room->members.begin(), room->members.end(),
                                          [target](const Member& m) { return m.id == target; })
                           : std::vector<Member>::const_iterator{};
  // `target` is 32 bits wide while member ids have 16. A number above 65535 matches no member and
  // is refused here, so the narrowing cast at the end loses nothing.
  if (!room || room->id != roomId || member == room->members.end() || target == session.Id()) {
    context_.log.Info("KickPlayer of " + std::to_string(target) + " in room " + std::to_string(roomId) + " from " +
                      Client(session) + " refused: both must be other members of that room");
    return;
  }
  // Any member may report another, so the report is only taken for one the server has not heard
  // from either; the reporter asks again on its next probe.
  const auto silent = std::chrono::steady_clock::now() - member->lastHeard;
  // A silence of exactly the limit already counts as silent. With a limit of 10 s, a last probe
  // 9.9 s ago refuses the report and one 10 s ago lets it through.
  if (silent < context_.settings.SilentMemberAfter()) {
    context_.log.Info("KickPlayer of " + std::to_string(target) + " in room " + std::to_string(roomId) + " from " +
                      Client(session) + " refused: its last probe came " +
                      std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(silent).count()) +
                      " ms ago");
    return;
  }
  context_.log.Info(Client(session) + " reported member " + std::to_string(target) + " of room " +
                    std::to_string(roomId) + " as silent");
  // The remaining members, the reporter among them, learn of it through PlayerLeft. The dropped
  // member is already off the list by then and is not told.
  RemoveMember(static_cast<std::uint16_t>(target), "dropped as silent");
}

// ---------------------------------------------------------------------------------------------
// Rooms

const RoomPlugin::Room* RoomPlugin::RoomOf(std::uint16_t connectionId) const {
  auto it = roomOfMember_.find(connectionId);
  return it == roomOfMember_.end() ? nullptr : FindRoom(it->second);
}

// Goes from id to order to room and gives null if either step fails. The pointer is good only
// until the room is erased, so it must not be kept across a wait or a RemoveMember call.
const RoomPlugin::Room* RoomPlugin::FindRoom(std::uint16_t roomId) const {
  auto it = orderOf_.find(roomId);
  if (it == orderOf_.end()) return nullptr;
  auto room = rooms_.find(it->second);
  return room == rooms_.end() ? nullptr : &room->second;
}

RoomPlugin::Room* RoomPlugin::MutableRoomOf(std::uint16_t connectionId) {
  // The cast is allowed because this method is not const and the room is stored as a mutable
  // object; only the shared lookup adds the const.
  return const_cast<Room*>(RoomOf(connectionId));
}

RoomPlugin::Room* RoomPlugin::MutableRoom(std::uint16_t roomId) { return const_cast<Room*>(FindRoom(roomId)); }

void RoomPlugin::MarkRaceStarted(std::uint16_t roomId) {
  // Nothing in this file clears the flag again: the room stays unlisted and shut to joins until it
  // is erased. An unknown id is ignored.
  if (Room* room = MutableRoom(roomId)) room->raceStarted = true;
}

void RoomPlugin::CloseToJoins(std::uint16_t roomId) {
  // Shuts the room to joins and takes it off the list before any race has started, for instance
  // once its field is filled up.
  if (Room* room = MutableRoom(roomId)) room->closed = true;
}

RoomPlugin::MemberIdList RoomPlugin::MemberIds(std::uint16_t roomId) const {
  // The ids are returned as a copy, so a caller can go on walking them while members leave. An
  // unknown room gives an empty list.
  MemberIdList ids;
  if (const Room* room = FindRoom(roomId)) {
    for (const Member& m : room->members) ids.Add(m.id);
  }
  return ids;
}

std::optional<std::uint16_t> RoomPlugin::AllocateRoomId() {
  // The counter goes on from the last id handed out, so a freed id is not reused until the count
  // comes round. After 65535 it continues at 1, leaving out 0, which the racing plug-in uses for
  // "no room". The 65535 tries cover each id once before giving up.
  for (int tries = 0; tries < 65535; ++tries) {
    const std::uint16_t id = nextRoomId_;
    nextRoomId_ = nextRoomId_ == 65535 ? 1 : static_cast<std::uint16_t>(nextRoomId_ + 1);
    if (!orderOf_.contains(id)) return id;
  }
  return std::nullopt;
}

// Calling this for a connection in no room does nothing. `why` goes only into the log.
void RoomPlugin::RemoveMember(std::uint16_t connectionId, const char* why) {
  auto where = roomOfMember_.find(connectionId);
  if (where == roomOfMember_.end()) return;
  // Copied because the iterator is invalid after the erase on the next line.
  const std::uint16_t roomId = where->second;
  roomOfMember_.erase(where);
  Room* room = MutableRoom(roomId);
  if (!room) return;
  auto it = std::find_if(room->members.begin(), room->members.end(),
                         [connectionId](const Member& m) { return m.id == connectionId; });
  if (it == room->members.end()) return;
  // PlayerLeft carries the leaver's name, which is gone once the member is erased.
  const std::string name = it->name;
  room->members.erase(it);
  context_.log.Info("client " + std::to_string(connectionId) + " left room " + std::to_string(roomId) + " (" + why +
                    ")");

  if (room->members.empty()) {
    // The key comes out of orderOf_, so the room has to go before its index entry. `room` dangles
    // from here on, hence the early return after the callback.
    rooms_.erase(orderOf_[roomId]);
    orderOf_.erase(roomId);
    if (memberLeft_) memberLeft_(roomId);
    return;
  }
  if (room->hostId == connectionId) {
    // The role passes to the member that has been in the room longest, since joins append and
    // erasing keeps the order.
    room->hostId = room->members.front().id;
    context_.log.Info("client " + std::to_string(room->hostId) + " is now the host of room " + std::to_string(roomId));
  }
  net::MessageWriter w;
  // Written after the host was settled, so this one message also tells the others who the host is
  // now. The leaver's id takes 16 bits and the host's 32.
  w.WriteUInt16(connectionId).WriteUInt32(room->hostId).WriteString(name);
  SendToOthers(*room, connectionId, RoomSubjects::PlayerLeft, w.Data());
  // Called last, so the callback sees the room without the leaver; in the empty case above
  // FindRoom already gives null for the id.
  if (memberLeft_) memberLeft_(roomId);
}

std::vector<std::shared_ptr<Session>> RoomPlugin::OthersIn(const Room& room, std::uint16_t except) const {
  std::vector<std::shared_ptr<Session>> others;
  others.reserve(room.members.size());
  for (const Member& m : room.members) {
    if (m.id == except) continue;
    // A member whose session is no longer registered is passed over; its membership is left as it
    // is.
    if (auto s = context_.sessions.Find(m.id)) others.push_back(std::move(s));
  }
  return others;
}

void RoomPlugin::SendToOthers(const Room& room, std::uint16_t except, std::uint16_t tag,
                              std::span<const std::uint8_t> payload) {
  // The members are copied first (without the heap: this is the relay's path): the room is not
  // touched while sending.
  std::array<std::shared_ptr<Session>, Capacity> others;
  std::size_t count = 0;
  for (const Member& m : room.members) {
    // The bound on `count` keeps the writes inside the fixed array; Join already stops at the same
    // Capacity.
    if (m.id == except || count == others.size()) continue;
    if (auto s = context_.sessions.Find(m.id)) others[count++] = std::move(s);
  }
  for (std::size_t i = 0; i < count; ++i) others[i]->Send(tag, payload);
}

void RoomPlugin::WriteRoom(net::MessageWriter& w, const Room& room) {
  // Player counts are taken from the member list at the time of writing, so no separate counter
  // has to be kept right.
  net::WriteRoom(w, {.Id = room.id,
                     .Name = room.name,
                     .Mode = room.mode,
                     .MaxPlayers = Capacity,
                     .CurrentPlayers = static_cast<std::uint8_t>(room.members.size())});
}

void RoomPlugin::WritePlayer(net::MessageWriter& w, const Room& room, const Member& member) {
  // The host flag is derived from hostId on each write; members hold no flag of their own that a
  // change of host would have to update.
  net::WritePlayer(w, {.Id = member.id,
                       .Name = member.name,
                       .IsHost = member.id == room.hostId,
                       .posi = member.posi,
                       .TypeNo = member.typeNo,
                       .DbRegId = member.dbRegId});
}

// Length is counted in code points, not bytes: "Zoë" is 4 bytes but 3 characters. Control
// characters and an empty name are refused, while a name of spaces alone passes.
bool RoomPlugin::ValidName(const std::string& name) {
  std::size_t characters = 0;
  for (unsigned char c : name) {
    if (c < 0x20 || c == 0x7F) return false;
    if ((c & 0xC0) != 0x80) ++characters;
  }
  return characters > 0 && characters <= MaxNameLength;
}

}  // namespace server
