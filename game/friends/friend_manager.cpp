/*
 * Carries friend requests to the server and turns its answers into events for the rest of the
 * game. Each request method writes its fields through SendRequest and returns without a result;
 * the answer comes later to OnDataHandler, which picks the reading code by tag and raises an event
 * held in the world's statics. Failure replies raise no event: they are logged, and the code for a
 * missing sign-in loads the Login scene. Start connects the handler and two sources of friend
 * lists, and OnDestroy disconnects them.
 */
#include "game/friends/friend_manager.hpp"

#include <string_view>

#include "engine/core/scene_manager.hpp"
#include "engine/core/world.hpp"
#include "engine/platform/log.hpp"
#include "engine/platform/settings_store.hpp"
#include "game/core/game_control.hpp"
#include "game/core/pref_keys.hpp"
#include "game/core/send_request.hpp"
#include "game/friends/friend_info.hpp"
#include "game/friends/friend_layout_group.hpp"
#include "game/login/fb_wala_kaam.hpp"
#include "net/client_events.hpp"
#include "net/friend_subjects.hpp"
#include "net/message_reader.hpp"
#include "net/message_writer.hpp"
#include "net/read_error.hpp"

namespace game {

namespace {

using S = net::FriendSubjects;

// The events belong to the world and not to the component, so other classes can subscribe before a
// FriendManager has started and stay subscribed after it has gone.
struct Statics {
  engine::Event<const std::string&> onNewFriendRequest;
  engine::Event<const std::string&, bool> onSuccessfulAcceptRequest;
  engine::Event<const std::string&> onSuccessfulDeclineRequest;
  engine::Event<const std::string&> onSuccessfulRemoveFriend;
  engine::Event<const std::vector<std::string>&, const std::vector<std::string>&> onSuccessfulGetAllFriends;
  engine::Event<const std::string&> onFriendLogin;
  engine::Event<const std::string&> onFriendLogout;
};

Statics& State() { return engine::World::Current().Static<Statics>(); }

// Holds for every failure table below: index 1 is the missing sign-in in each of them.
// ReportFailure relies on that, so a new table must keep this place.
constexpr uint8_t kNotSignedIn = 1;

// What the log says for each code of one failure reply. Table A names codes 0-4; tables B and C
// name 0-2 (C's code 0 reads like an unknown code).
struct FailureTexts {
  // Logged when the reply is not exactly one byte long.
  const char* malformed;
  // Indexed by the error byte. A null entry is a code this reply does not name and is logged as an
  // unknown one.
  const char* codes[5];
};

constexpr FailureTexts kRequestFailed{
    "Invalid RequestFailed Error data received.",
    {"Invalid Friend Request data sent!", "Player not logged in!", "Database Error", "No user with that name found!",
     "Friend request failed. You are already friends or have an open request"}};
constexpr FailureTexts kAcceptFailed{
    "Invalid AcceptRequestFailed Error data received.",
    {"Invalid Accept Request data sent!", "Player not logged in!", "Database Error", nullptr, nullptr}};
constexpr FailureTexts kDeclineFailed{
    "Invalid DeclineRequestFailed Error data received.",
    {"Invalid Decline Request data sent!", "Player not logged in!", "Database Error", nullptr, nullptr}};
constexpr FailureTexts kRemoveFailed{
    "Invalid RemoveFriend Error data received.",
    {"Invalid Remove Friend data sent!", "Player not logged in!", "Database Error", nullptr, nullptr}};
constexpr FailureTexts kGetAllFailed{"Invalid GetAllFriendsFailed Error data received.",
                                     {nullptr, "Player not logged in!", "Database Error", nullptr, nullptr}};

void ReportFailure(const net::Message& message, const FailureTexts& texts) {
  // The length is checked before the payload is read, so an empty reply never reaches the access
  // to byte 0.
  if (message.DataLength() != 1) {
    engine::LogWarning(texts.malformed);
    return;
  }
  const uint8_t code = message.Payload()[0];
  // Code 3 gives a text for kRequestFailed but null for kAcceptFailed; code 9 lies past the table.
  // Both null cases are logged as "Invalid errorId!".
  const char* text = code < 5 ? texts.codes[code] : nullptr;
  engine::LogWarning(text ? text : "Invalid errorId!");
  // Applies to whichever request failed: without a sign-in the player is taken from the current
  // scene back to Login.
  if (code == kNotSignedIn) engine::SceneManager::LoadScene("Login");
}

// The message holds two string lists, online first. Both are read before the event is raised, so a
// message cut short raises nothing and the panel keeps the rows it has.
void HandleOnlineFriends(const net::Message& message) {
  auto reader = message.GetReader();
  std::vector<std::string> online = reader.ReadStrings();
  std::vector<std::string> offline = reader.ReadStrings();
  for (const auto& f : online) engine::LogInfo(f + "is online..");
  for (const auto& f : offline) engine::LogInfo(f + "is offline..");
  State().onSuccessfulGetAllFriends.Raise(online, offline);
}

void HandleAddedFriends() {
  engine::LogInfo("sucessfully add");
  // The flag is written only for login type 2 and only while it is still 0, so later confirmations
  // cause no further save.
  if (engine::Prefs::GetInt(PrefKeys::LoginType) == 2 && engine::Prefs::GetInt(PrefKeys::AddFbFrndServer) == 0) {
    engine::Prefs::SetInt(PrefKeys::AddFbFrndServer, 1);
    engine::Prefs::Save();
  }
}

}  // namespace

engine::Event<const std::string&>& FriendManager::onNewFriendRequest() { return State().onNewFriendRequest; }
engine::Event<const std::string&, bool>& FriendManager::onSuccessfulAcceptRequest() {
  return State().onSuccessfulAcceptRequest;
}
engine::Event<const std::string&>& FriendManager::onSuccessfulDeclineRequest() {
  return State().onSuccessfulDeclineRequest;
}
engine::Event<const std::string&>& FriendManager::onSuccessfulRemoveFriend() {
  return State().onSuccessfulRemoveFriend;
}
engine::Event<const std::vector<std::string>&, const std::vector<std::string>&>&
FriendManager::onSuccessfulGetAllFriends() {
  return State().onSuccessfulGetAllFriends;
}
engine::Event<const std::string&>& FriendManager::onFriendLogin() { return State().onFriendLogin; }
engine::Event<const std::string&>& FriendManager::onFriendLogout() { return State().onFriendLogout; }

// The id goes first and the text second; the receiver has to read them in that order. The lambda
// refers to the parameters of this call, so it must have run by the time SendRequest returns.
void FriendManager::SendFriendRequest(uint32_t friendId, const std::string& exInfo) {
  SendRequest(S::FriendRequest, "the friend request",
              [&](net::MessageWriter& w) { w.WriteUInt32(friendId).WriteString(exInfo); });
}

void FriendManager::AcceptFriendRequest(const std::string& friendName) {
  SendRequest(S::AcceptRequest, "the friend acceptance", [&](net::MessageWriter& w) { w.WriteString(friendName); });
}

void FriendManager::DeclineFriendRequest(const std::string& friendName) {
  SendRequest(S::DeclineRequest, "the friend refusal", [&](net::MessageWriter& w) { w.WriteString(friendName); });
}

void FriendManager::RemoveFriend(const std::string& friendName) {
  SendRequest(S::RemoveFriend, "the friend removal", [&](net::MessageWriter& w) { w.WriteString(friendName); });
}

// The tag alone is the request, so the body stays empty. The answer under this tag is read and
// dropped below; the friend panel is filled by GetOnlineFriends instead.
void FriendManager::GetAllFriends() {
  SendRequest(S::GetAllFriends, "the friend list request", [](net::MessageWriter&) {});
}

// Sends the whole batch in one message, followed by the player's own identity.
void FriendManager::AddFriendDb(const std::vector<std::string>& AddFriends, const std::string& MyInfo) {
  SendRequest(S::AddMyFriends, "the add-friends request",
              [&](net::MessageWriter& w) { w.WriteStrings(AddFriends).WriteString(MyInfo); });
}

void FriendManager::GetOnlineFriends(const std::string& myInfo) {
  SendRequest(S::GetOnlineFriends, "the online-friends request", [&](net::MessageWriter& w) { w.WriteString(myInfo); });
}

// Flattens each friend into one string with FriendInfo::Join and sends them together. An empty
// list sends nothing.
void FriendManager::AddFbFriend(const std::vector<FriendProperties>& FbFrndList) {
  if (FbFrndList.empty()) return;
  std::vector<std::string> friends;
  friends.reserve(FbFrndList.size());
  for (const auto& f : FbFrndList) friends.push_back(FriendInfo::Join(f));
  AddFriendDb(friends, FriendInfo::MyLoginType());
}

void FriendManager::OnDataHandler(const net::MessageReceivedEventArgs& e) {
  const uint16_t tag = e.Tag();
  // The connection also delivers messages that are not about friends. The range is half open:
  // Shift itself is accepted, Shift + TagsPerPlugin is not.
  if (tag < S::Shift || tag >= S::Shift + net::Tags::TagsPerPlugin) return;
  Statics& s = State();
  const net::Message& message = e.GetMessage();
  // Each case reads all its fields before it raises its event, so a message that ends early is
  // logged here and no subscriber sees half of it.
  try {
    switch (tag) {
      case S::FriendRequest: {
        auto reader = message.GetReader();
        s.onNewFriendRequest.Raise(reader.ReadString());
        break;
      }
      case S::RequestFailed: ReportFailure(message, kRequestFailed); break;
      // The text is read but not used; a reply without it ends in the catch below.
      case S::RequestSuccess: message.GetReader().ReadString(); break;
      case S::AcceptRequestSuccess: {
        auto reader = message.GetReader();
        std::string info = reader.ReadString();
        const bool online = reader.ReadBool();
        s.onSuccessfulAcceptRequest.Raise(info, online);
        break;
      }
      case S::AcceptRequestFailed: ReportFailure(message, kAcceptFailed); break;
      case S::DeclineRequestSuccess: {
        auto reader = message.GetReader();
        std::string name = reader.ReadString();
        // The value is not passed on, but reading it means that a reply lacking it is reported as
        // cut short before the event is raised.
        reader.ReadBool();
        s.onSuccessfulDeclineRequest.Raise(name);
        break;
      }
      case S::DeclineRequestFailed: ReportFailure(message, kDeclineFailed); break;
      case S::RemoveFriendSuccess: {
        auto reader = message.GetReader();
        std::string name = reader.ReadString();
        reader.ReadBool();
        s.onSuccessfulRemoveFriend.Raise(name);
        break;
      }
      case S::RemoveFriendFailed: ReportFailure(message, kRemoveFailed); break;
      case S::GetAllFriends: {
        auto reader = message.GetReader();
        // Reads past four string lists and keeps none of them; no event follows.
        for (int i = 0; i < 4; ++i) reader.ReadStrings();
        break;
      }
      case S::GetAllFriendsFailed: ReportFailure(message, kGetAllFailed); break;
      case S::FriendLoggedIn: {
        auto reader = message.GetReader();
        // A full friend string, which the panel parses to find the id.
        std::string info = reader.ReadString();
        engine::LogInfo("friend login online:: " + info);
        s.onFriendLogin.Raise(info);
        break;
      }
      case S::FriendLoggedOut: {
        auto reader = message.GetReader();
        // A bare id this time, which the panel compares directly with the ids of its online rows.
        std::string id = reader.ReadString();
        engine::LogInfo("friend login out:: " + id);
        s.onFriendLogout.Raise(id);
        break;
      }
      case S::GetOnlineFriends: HandleOnlineFriends(message); break;
      case S::AddFriendSucessfully: HandleAddedFriends(); break;
      default: break;  // requests of this client, and tags the friend plug-in does not use
    }
  } catch (const net::ReadError& error) {
    engine::LogWarning("the friend message with tag " + std::to_string(tag) + " ended early (" + error.what() +
                       "); the rest of it is ignored");
  }
}

void FriendManager::Start() {
  // Without a connection only the server messages are lost; the two friend-list sources below are
  // still subscribed. The lambda captures nothing, because OnDataHandler works on the world's
  // statics alone.
  if (ServerClient* client = GameControl::Client())
    messages_ = client->MessageReceived.Subscribe(
        [](ServerClient&, const net::MessageReceivedEventArgs& e) { OnDataHandler(e); });
  else engine::LogWarning("FriendManager: there is no connection object to listen to; friend messages are not handled");
  // Both sources end in AddFbFriend and both lambdas capture this, so neither subscription may
  // outlive the component.
  bridgeFriends_ =
      fbWalaKaam::AddFbFrndDb().Subscribe([this](const std::vector<FriendProperties>& l) { AddFbFriend(l); });
  panelFriends_ =
      FriendLayoutGroup::AddFbFrndDb().Subscribe([this](const std::vector<FriendProperties>& l) { AddFbFriend(l); });
}

void FriendManager::OnDestroy() {
  // Every subscription goes, whether or not the connection object is still there: the events
  // outlive this component.
  messages_.Unsubscribe();
  bridgeFriends_.Unsubscribe();
  panelFriends_.Unsubscribe();
}

}  // namespace game
