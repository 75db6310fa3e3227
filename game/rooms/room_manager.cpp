/*
 * Turns room actions into tagged network messages, and the server's replies into shared state and
 * events. Requests leave through SendRequest; replies enter through OnDataHandler, which picks a
 * handler by tag. A handler reads the payload, updates the current room and host flag where the
 * reply changes them, and then raises the event, so listeners already see the new state. The
 * static accessors and the handlers work on the same Statics record of the current world. Start,
 * ping and kick requests take their room id from it, so a create or join success must have been
 * handled first.
 */
#include "game/rooms/room_manager.hpp"
#include "game/core/send_request.hpp"

#include <exception>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/scene_manager.hpp"
#include "engine/core/world.hpp"
#include "engine/platform/log.hpp"
#include "game/core/game_control.hpp"
#include "game/core/game_manager.hpp"
#include "game/core/shared_message_handler.hpp"
#include "game/scenes/scene_list.hpp"
#include "net/client_events.hpp"
#include "net/failure_codes.hpp"
#include "net/login_subjects.hpp"
#include "net/message_reader.hpp"
#include "net/message_writer.hpp"
#include "net/read_error.hpp"
#include "net/room_subjects.hpp"

namespace game {

namespace {

using S = net::RoomSubjects;

struct Statics {
  bool IsHost = false;
  std::optional<Room> CurrentRoom;
  engine::Event<const RoomManager::PlayerList&> onSuccessfulJoinRoom;
  engine::Event<> onSuccessfulLeaveRoom;
  engine::Event<const std::vector<Room>&> onReceivedOpenRooms;
  engine::Event<const std::shared_ptr<Player>&> onPlayerJoined;
  engine::Event<uint32_t, uint32_t> onPlayerLeft;
  engine::Event<uint32_t> onPingReceive;
  engine::Event<> onStartPingInRoom;
  engine::Event<int32_t> onMenuLoading;
  // The one subscription of OnDataHandler, shared by every RoomManager component.
  SharedMessageHandler handler;  // shared by every RoomManager component
};

Statics& State() { return engine::World::Current().Static<Statics>(); }

// The current room's id for a request about it, or nothing (logged) outside a room.
std::optional<uint16_t> CurrentRoomId(const char* what) {
  const auto& room = State().CurrentRoom;
  if (!room) {
    engine::LogWarning(std::string(what) + " was not sent: this client is not in a room");
    return std::nullopt;
  }
  return room->Id;
}

// From a join on, the race messages wait for the race scene, which may still be loading.
void HoldRaceMessages() {
  if (ServerClient* client = GameControl::Client()) client->HoldRaceMessages();
}

uint32_t MyConnectionId() {
  ServerClient* client = GameControl::Client();
  // Falls back to 0 without a client, so callers need no null check of their own.
  return client ? client->ID() : 0;
}

// What the log says for each failure code of one failure reply; codes past the table are
// "Invalid errorId!". Code 1 means the player is not signed in and also goes back to sign-in.
struct FailureTexts {
  const char* invalidPayload;
  const char* codes[4];
};

// The last two entries are padding: ReportFailure indexes all four, so none may be left null.
constexpr FailureTexts kCreateFailed{
    "Invalid CreateRoomFailed Error data received.",
    {"Invalid CreateRoom data sent!", "Player not logger in!", "Invalid errorId!", "Invalid errorId!"}};
constexpr FailureTexts kJoinFailed{"Invalid JoinRoomRoomFailed Error data received.",
                                   {"Invalid JoinRoom data sent!", "Player not logger in!",
                                    "Player already is in a room!", "Room doesn't exist anymore"}};
constexpr FailureTexts kStartGameFailed{
    "Invalid StartGame Error data received.",
    {"Invalid StartGame data sent!", "Player not logged in!", "You are not the host!", "Invalid errorId!"}};

void ReportFailure(const net::Message& message, const FailureTexts& texts) {
  // The overlay goes first, whatever the payload looks like.
  State().onMenuLoading.Raise(0);
  // The reply has to be exactly one byte; this check also keeps the read of Payload()[0] below
  // from touching an empty payload.
  if (message.DataLength() != 1) {
    engine::LogWarning(texts.invalidPayload);
    return;
  }
  const uint8_t code = message.Payload()[0];
  engine::LogWarning(code < 4 ? texts.codes[code] : "Invalid errorId!");
  if (code == net::RoomFailedCodes::NotSignedIn) engine::SceneManager::LoadScene("Login");
}

// The rooms are packed back to back without a count, so reading goes on until the payload ends. An
// empty payload still raises the event, with an empty list; a read error leaves before the event,
// so listeners never get a partial list.
void HandleOpenRooms(const net::Message& message) {
  auto reader = message.GetReader();
  std::vector<Room> rooms;
  while (reader.Position() < reader.Length()) rooms.push_back(net::ReadRoom(reader));
  State().onReceivedOpenRooms.Raise(rooms);
}

// The payload is the room followed by one player, and both are read before any state changes, so a
// payload cut short alters nothing. CurrentRoom has to be set before StartGame, which takes the
// room id from it and would otherwise send nothing.
void HandleCreateSuccess(const net::Message& message) {
  Statics& s = State();
  auto reader = message.GetReader();
  Room room = net::ReadRoom(reader);
  auto me = std::make_shared<Player>(net::ReadPlayer(reader));
  GameManager::Instance().MyPlayer = me;
  s.IsHost = me->IsHost;
  s.CurrentRoom = room;
  HoldRaceMessages();
  s.onSuccessfulJoinRoom.Raise(RoomManager::PlayerList{me});
  // The creator opens its room for racing at once instead of waiting for anybody.
  RoomManager::StartGame();
}

// The payload is the room, then members until it ends. There are three ways out: too many members
// refuses the join before any state changes, a read error is kept until the race scene has been
// requested, and a complete list updates the state and raises the events.
void HandleJoinSuccess(const net::Message& message) {
  Statics& s = State();
  auto reader = message.GetReader();
  std::optional<Room> read;
  RoomManager::PlayerList players;
  bool tooMany = false;
  std::exception_ptr failure;
  try {
    read = net::ReadRoom(reader);
    while (reader.Position() < reader.Length()) {
      // Tested before each further read: five members that use up the payload end the loop
      // normally, while bytes left after the fifth set tooMany without being parsed.
      if (players.size() == RoomManager::kMaxMembers) {
        tooMany = true;
        break;
      }
      players.push_back(std::make_shared<Player>(net::ReadPlayer(reader)));
    }
  } catch (...) {
    failure = std::current_exception();
  }
  // Reading `read` without a check is fine in this branch, because tooMany can only become true
  // after ReadRoom has returned a room.
  if (tooMany) {
    engine::LogWarning("JoinSuccess for room " + std::to_string(read->Id) + " lists more than " +
                       std::to_string(RoomManager::kMaxMembers) + " members, more than a room holds; refused");
    s.onMenuLoading.Raise(0);
    return;
  }
  // The race scene is asked for even when the payload is cut short. The load happens after this
  // handler returns, so the current scene still hears the events below; the race messages that
  // come meanwhile wait for the race scene.
  HoldRaceMessages();
  engine::SceneManager::LoadScene(SceneIndex::Race);
  // A net::ReadError goes on to the catch in OnDataHandler, which logs it; the current room, host
  // flag and own player keep their old values. Past this line `read` surely holds a room.
  if (failure) std::rethrow_exception(failure);
  const Room room = *read;
  const uint32_t myId = MyConnectionId();
  std::shared_ptr<Player> me;
  for (const auto& p : players)
    if (p->Id == myId) {
      me = p;
      break;
    }
  if (me) {
    GameManager::Instance().MyPlayer = me;
    s.IsHost = me->IsHost;
  } else {
    engine::LogWarning("JoinSuccess for room " + std::to_string(room.Id) + " lists no member with this client's id " +
                       std::to_string(myId) + "; the own record is left as it was");
    s.IsHost = false;
  }
  s.CurrentRoom = room;
  // The room and host flag are set by now, so listeners can query them. The roster goes out before
  // the signal to start pinging.
  s.onSuccessfulJoinRoom.Raise(players);
  s.onStartPingInRoom.Raise();
}

// The leaver's id arrives as 16 bits and is widened for the event, while the new host's id arrives
// as 32. The string is read and discarded, but reading it before any change means a notice cut
// short there has no effect at all.
void HandlePlayerLeft(const net::Message& message) {
  Statics& s = State();
  auto reader = message.GetReader();
  const uint32_t leftId = reader.ReadUInt16();
  const uint32_t newHostId = reader.ReadUInt32();
  reader.ReadString();
  if (newHostId == MyConnectionId()) s.IsHost = true;
  s.onPlayerLeft.Raise(leftId, newHostId);
}

void HandleLeaveSuccess() {
  Statics& s = State();
  if (ServerClient* client = GameControl::Client()) client->DropRaceMessages();
  // Cleared before the event, so listeners such as RoomMenu already find this client outside a
  // room. GameManager's InRoom follows only after they have run.
  s.CurrentRoom.reset();
  s.onSuccessfulLeaveRoom.Raise();
  GameManager::Instance().InRoom = false;
  engine::SceneManager::LoadScene(SceneIndex::MainMenu);
}

}  // namespace

bool& RoomManager::IsHost() { return State().IsHost; }
std::optional<Room>& RoomManager::CurrentRoom() { return State().CurrentRoom; }

engine::Event<const RoomManager::PlayerList&>& RoomManager::onSuccessfulJoinRoom() {
  return State().onSuccessfulJoinRoom;
}
engine::Event<>& RoomManager::onSuccessfulLeaveRoom() { return State().onSuccessfulLeaveRoom; }
engine::Event<const std::vector<Room>&>& RoomManager::onReceivedOpenRooms() { return State().onReceivedOpenRooms; }
engine::Event<const std::shared_ptr<Player>&>& RoomManager::onPlayerJoined() { return State().onPlayerJoined; }
engine::Event<uint32_t, uint32_t>& RoomManager::onPlayerLeft() { return State().onPlayerLeft; }
engine::Event<uint32_t>& RoomManager::onPingReceive() { return State().onPingReceive; }
engine::Event<>& RoomManager::onStartPingInRoom() { return State().onStartPingInRoom; }
engine::Event<int32_t>& RoomManager::onMenuLoading() { return State().onMenuLoading; }

void RoomManager::CreateRoom(const std::string& roomname, bool isVisible, int32_t SelType, uint8_t roomType) {
  // The order of the writes is the layout of the message: name, visibility, selected item, room
  // type.
  SendRequest(S::Create, "the create-room request", [&](net::MessageWriter& w) {
    w.WriteString(roomname).WriteBool(isVisible).WriteInt32(SelType).WriteByte(roomType);
  });
}

void RoomManager::JoinRoom(uint16_t roomId, int32_t SelType) {
  SendRequest(S::Join, "the join request", [&](net::MessageWriter& w) { w.WriteUInt16(roomId).WriteInt32(SelType); });
}

void RoomManager::LeaveRoom() {
  SendRequest(S::Leave, "the leave request", [](net::MessageWriter&) {});
}

void RoomManager::GetOpenRooms() {
  SendRequest(S::GetOpenRooms, "the open-room request", [](net::MessageWriter&) {});
}

void RoomManager::StartGame() {
  if (auto id = CurrentRoomId("the start request"))
    SendRequest(S::StartGame, "the start request", [&](net::MessageWriter& w) { w.WriteUInt16(*id); });
}

void RoomManager::SendPing() {
  if (auto id = CurrentRoomId("the latency probe"))
    SendRequest(S::PingSend, "the latency probe", [&](net::MessageWriter& w) { w.WriteUInt16(*id); });
}

// Both ids go into the message, the room's as 16 bits first, then the member's as 32 bits.
void RoomManager::KickPlayer(uint32_t id) {
  if (auto room = CurrentRoomId("the request to drop a member"))
    SendRequest(S::KickPlayer, "the request to drop a member",
                [&](net::MessageWriter& w) { w.WriteUInt16(*room).WriteUInt32(id); });
}

// Uses a tag of the login plug-in and, unlike StartGame, SendPing and KickPlayer, does not need a
// current room.
void RoomManager::UpdateMyCash(int64_t cash, const std::string& Myname) {
  SendRequest(net::LoginSubjects::UpdateCash, "the purse report",
              [&](net::MessageWriter& w) { w.WriteString(Myname).WriteInt64(cash); });
}

void RoomManager::OnDataHandler(const net::MessageReceivedEventArgs& e) {
  const uint16_t tag = e.Tag();
  // The upper bound is exclusive, so 767 is the last tag let through; tag 8, the purse report's,
  // returns here.
  if (tag < S::Shift || tag >= S::Shift + net::Tags::TagsPerPlugin) return;
  Statics& s = State();
  const net::Message& message = e.GetMessage();
  try {
    switch (tag) {
      case S::GetOpenRooms: HandleOpenRooms(message); break;
      // Goes straight to sign-in without reading the payload, and unlike the other failures raises
      // no onMenuLoading.
      case S::GetOpenRoomsFailed: engine::SceneManager::LoadScene("Login"); break;
      case S::CreateFailed: ReportFailure(message, kCreateFailed); break;
      case S::CreateSuccess: HandleCreateSuccess(message); break;
      case S::JoinFailed: ReportFailure(message, kJoinFailed); break;
      case S::JoinSuccess: HandleJoinSuccess(message); break;
      case S::PlayerJoined: {
        auto reader = message.GetReader();
        s.onPlayerJoined.Raise(std::make_shared<Player>(net::ReadPlayer(reader)));
        break;
      }
      case S::LeaveSuccess: HandleLeaveSuccess(); break;
      case S::PlayerLeft: HandlePlayerLeft(message); break;
      // A creator gets here too, since HandleCreateSuccess sends the start request itself. Its
      // race scene is asked for through the value 1, whereas HandleJoinSuccess requests the scene
      // directly.
      case S::StartGameSuccess:
        s.onStartPingInRoom.Raise();
        s.onMenuLoading.Raise(1);
        break;
      case S::StartGameFailed: ReportFailure(message, kStartGameFailed); break;
      // The same tag serves both directions: SendPing sends a room id under it, and what arrives
      // here is a member's id, 16 bits widened for the event.
      case S::PingSend: {
        auto reader = message.GetReader();
        s.onPingReceive.Raise(reader.ReadUInt16());
        break;
      }
      default: break;  // requests of this client, and tags the room plug-in does not use
    }
  } catch (const net::ReadError& error) {
    // Only read errors end here; other exceptions pass on to the caller. Nothing is rolled back,
    // which is why the handlers finish reading before they change state.
    engine::LogWarning("the room message with tag " + std::to_string(tag) + " ended early (" + error.what() +
                       "); the rest of it is ignored");
  }
}

void RoomManager::Awake() {
  State().handler.Join("RoomManager", &OnDataHandler);
  counted_ = true;
}

void RoomManager::OnDestroy() {
  // The flag pairs each Leave with one Join: a component that never woke, or was already counted
  // out, must not lower the shared count.
  if (!counted_) return;
  counted_ = false;
  State().handler.Leave();
}

}  // namespace game
