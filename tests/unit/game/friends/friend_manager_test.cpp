/*
 * Drives the friend client from both ends. Server messages are handed straight to OnDataHandler
 * and judged by the events, warnings and scene that follow, while outgoing calls are judged by the
 * message that reaches the test server. The last two tests create the component itself, because it
 * is what links the social sign-in's friend list to the server and has to unlink itself when
 * destroyed.
 */
#include "game/friends/friend_manager.hpp"

#include <gtest/gtest.h>

#include "engine/core/object_api.hpp"
#include "engine/platform/settings_store.hpp"
#include "game/core/pref_keys.hpp"
#include "game/friends/friend_layout_group.hpp"
#include "game/login/fb_wala_kaam.hpp"
#include "net/friend_subjects.hpp"
#include "net/message_reader.hpp"
#include "tests/unit/game/rooms/rooms_fixture.hpp"

namespace {

using game::FriendManager;
using roomstest::Bytes;
using roomstest::Payload;
using roomstest::Received;
using S = net::FriendSubjects;
using V = std::vector<std::string>;

// Turns each event into one line of text, so a test can compare everything that was raised, and
// its order, in a single check. The handlers capture this object's address, so it must stay where
// it was built.
struct EventLog {
  V events;
  // Declared after the events, so it is destroyed before them and no handler is held longer than
  // the list it writes to.
  std::vector<engine::Subscription> subs;
  EventLog() {
    subs.push_back(FriendManager::onNewFriendRequest().Subscribe(
        [this](const std::string& f) { events.push_back("request " + f); }));
    subs.push_back(FriendManager::onSuccessfulAcceptRequest().Subscribe(
        [this](const std::string& f, bool on) { events.push_back("accepted " + f + (on ? " on" : " off")); }));
    subs.push_back(FriendManager::onSuccessfulDeclineRequest().Subscribe(
        [this](const std::string& f) { events.push_back("declined " + f); }));
    subs.push_back(FriendManager::onSuccessfulRemoveFriend().Subscribe(
        [this](const std::string& f) { events.push_back("removed " + f); }));
    // Records just the sizes, online first: one online and two offline friends give "list 1/2".
    subs.push_back(FriendManager::onSuccessfulGetAllFriends().Subscribe([this](const V& on, const V& off) {
      events.push_back("list " + std::to_string(on.size()) + "/" + std::to_string(off.size()));
    }));
    subs.push_back(
        FriendManager::onFriendLogin().Subscribe([this](const std::string& f) { events.push_back("in " + f); }));
    subs.push_back(
        FriendManager::onFriendLogout().Subscribe([this](const std::string& f) { events.push_back("out " + f); }));
  }
};

class FriendManagerTest : public roomstest::RoomsTest {
 protected:
  // The request tests read what arrives at the server, so the client has to be connected before
  // each test body runs.
  void SetUp() override { Connect(); }
};

// Builds the two string lists in the order the client reads them, online then offline. A payload
// that stops after the first list is the "lists cut short" row, which must raise no event at all.
Bytes Lists(V online, V offline) {
  return Payload([&](auto& w) { w.WriteStrings(online).WriteStrings(offline); });
}

// Every subject the friend client handles: the events it raises, the warning it logs and whether
// it goes back to sign-in (failure code 1 only).
TEST_F(FriendManagerTest, HandlerTable) {
  // The letters in the names group failures that share a reading of the code. Code 0 has its own
  // text in groups A and B but is unknown in C, and code 3 is known in A alone. A failure payload
  // must be exactly one byte; an empty or longer one is reported as invalid data.
  struct Case {
    const char* name;
    uint16_t tag;
    Bytes payload;
    V events;
    // Null means that the row checks no warning, not that the log must be empty.
    const char* warning;
    // Login in every row, which is also where the fixture stands. The return to sign-in is
    // therefore proved by NotSignedInFailuresGoBackToSignIn, which first loads another scene.
    const char* scene;
  } cases[] = {
      {"request", S::FriendRequest, Payload([](auto& w) { w.WriteString("9_Bo_notfb"); }), V{"request 9_Bo_notfb"},
       nullptr, "Login"},
      {"A0", S::RequestFailed, {0}, V{}, "Invalid Friend Request data sent!", "Login"},
      {"A1", S::RequestFailed, {1}, V{}, "Player not logged in!", "Login"},
      {"A2", S::RequestFailed, {2}, V{}, "Database Error", "Login"},
      {"A3", S::RequestFailed, {3}, V{}, "No user with that name found!", "Login"},
      {"A4", S::RequestFailed, {4}, V{}, "already friends or have an open request", "Login"},
      {"A other", S::RequestFailed, {9}, V{}, "Invalid errorId!", "Login"},
      {"A two bytes", S::RequestFailed, {1, 1}, V{}, "Invalid RequestFailed Error data received.", "Login"},
      {"B accept 0", S::AcceptRequestFailed, {0}, V{}, "Invalid Accept Request data sent!", "Login"},
      {"B decline 0", S::DeclineRequestFailed, {0}, V{}, "Invalid Decline Request data sent!", "Login"},
      {"B remove 0", S::RemoveFriendFailed, {0}, V{}, "Invalid Remove Friend data sent!", "Login"},
      {"B 2", S::RemoveFriendFailed, {2}, V{}, "Database Error", "Login"},
      {"B 3", S::AcceptRequestFailed, {3}, V{}, "Invalid errorId!", "Login"},
      {"B decline empty",
       S::DeclineRequestFailed,
       {},
       V{},
       "Invalid DeclineRequestFailed Error data received.",
       "Login"},
      {"B remove long", S::RemoveFriendFailed, {1, 2}, V{}, "Invalid RemoveFriend Error data received.", "Login"},
      {"C 0 reads as unknown", S::GetAllFriendsFailed, {0}, V{}, "Invalid errorId!", "Login"},
      {"C 2", S::GetAllFriendsFailed, {2}, V{}, "Database Error", "Login"},
      {"accepted", S::AcceptRequestSuccess, Payload([](auto& w) { w.WriteString("9_Bo_notfb").WriteBool(true); }),
       V{"accepted 9_Bo_notfb on"}, nullptr, "Login"},
      {"accepted without flag", S::AcceptRequestSuccess, Payload([](auto& w) { w.WriteString("9_Bo_notfb"); }), V{},
       "ended early", "Login"},
      {"declined", S::DeclineRequestSuccess, Payload([](auto& w) { w.WriteString("Bo").WriteBool(false); }),
       V{"declined Bo"}, nullptr, "Login"},
      {"removed", S::RemoveFriendSuccess, Payload([](auto& w) { w.WriteString("Bo").WriteBool(true); }),
       V{"removed Bo"}, nullptr, "Login"},
      {"logged in", S::FriendLoggedIn, Payload([](auto& w) { w.WriteString("9_Bo_notfb"); }), V{"in 9_Bo_notfb"},
       nullptr, "Login"},
      {"logged out", S::FriendLoggedOut, Payload([](auto& w) { w.WriteString("9"); }), V{"out 9"}, nullptr, "Login"},
      {"lists", S::GetOnlineFriends, Lists({"9_Bo_notfb"}, {"8_Al_notfb", "7_Cy_notfb"}), V{"list 1/2"}, nullptr,
       "Login"},
      {"empty lists", S::GetOnlineFriends, Lists({}, {}), V{"list 0/0"}, nullptr, "Login"},
      {"lists cut short", S::GetOnlineFriends, Payload([](auto& w) { w.WriteStrings(V{"9_Bo_notfb"}); }), V{},
       "ended early", "Login"},
      {"request answer dropped", S::RequestSuccess, Payload([](auto& w) { w.WriteString("x"); }), V{}, nullptr,
       "Login"},
      {"client-only subject", S::AcceptRequest, Payload([](auto& w) { w.WriteString("x"); }), V{}, nullptr, "Login"},
      {"login tag", 255, {1}, V{}, nullptr, "Login"},
      {"room tag", 512, {1}, V{}, nullptr, "Login"},
      {"past the subjects", S::Shift + 40, {1}, V{}, nullptr, "Login"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new log for each row, so events of the row before are not counted again.
    EventLog heard;
    // Several rows expect the same words, such as "Database Error", so an old entry could satisfy
    // a later row.
    log.Clear();
    FriendManager::OnDataHandler(Received(c.tag, c.payload));
    // The whole list is compared, so an extra event fails the row as much as a missing one. Rows
    // with an empty list show that a dropped or malformed message raises nothing.
    EXPECT_EQ(heard.events, c.events);
    if (c.warning) {
      EXPECT_TRUE(Logged(engine::LogLevel::Warning, c.warning));
    }
    EXPECT_EQ(SceneAfterFrame(), c.scene);
  }
}

TEST_F(FriendManagerTest, NotSignedInFailuresGoBackToSignIn) {
  // One subject from each of the groups A, B and C in HandlerTable, since code 1 must act alike in
  // all three.
  for (uint16_t tag : {S::RequestFailed, S::AcceptRequestFailed, S::GetAllFriendsFailed}) {
    SCOPED_TRACE(tag);
    // Loaded again on each pass, because the pass before ended in the sign-in scene.
    Load(3);  // away from the sign-in scene
    FriendManager::OnDataHandler(Received(tag, {1}));
    EXPECT_TRUE(Logged(engine::LogLevel::Warning, "Player not logged in!"));
    EXPECT_EQ(SceneAfterFrame(), "Login");
  }
}

TEST_F(FriendManagerTest, AddedFriendsAreRememberedOnlyAfterASocialSignIn) {
  // Only login type 2 may set the flag; with type 1 the same message must leave it at 0.
  for (int loginType : {1, 2}) {
    SCOPED_TRACE(loginType);
    engine::Prefs::SetInt(game::PrefKeys::LoginType, loginType);
    // Put back to 0 so that a 1 read below can come from nothing but the handler.
    engine::Prefs::SetInt(game::PrefKeys::AddFbFrndServer, 0);
    FriendManager::OnDataHandler(Received(S::AddFriendSucessfully));
    EXPECT_EQ(engine::Prefs::GetInt(game::PrefKeys::AddFbFrndServer), loginType == 2 ? 1 : 0);
  }
}

TEST_F(FriendManagerTest, RequestsGoOutInTheirWireForm) {
  // The four bytes of the id all differ, so a swapped byte order would give another number. Fields
  // have no names on the wire, so they must be read in the order they were written: the id, then
  // the sender's info.
  FriendManager::SendFriendRequest(0x01020304, "1_Me_notfb");
  net::Message m = NextRequest();
  EXPECT_EQ(m.Tag(), S::FriendRequest);
  auto r = m.GetReader();
  EXPECT_EQ(r.ReadUInt32(), 0x01020304u);
  EXPECT_EQ(r.ReadString(), "1_Me_notfb");

  FriendManager::AddFriendDb({"9_Bo_notfb", "8_Al_100002"}, "1_Me_notfb");
  m = NextRequest();
  // The friends travel as one list, followed by the player's own info as a separate string.
  EXPECT_EQ(m.Tag(), S::AddMyFriends);
  r = m.GetReader();
  EXPECT_EQ(r.ReadStrings(), (V{"9_Bo_notfb", "8_Al_100002"}));
  EXPECT_EQ(r.ReadString(), "1_Me_notfb");

  FriendManager::GetOnlineFriends("1_Me_notfb");
  m = NextRequest();
  // The request uses the same subject as its answer: here it carries one string, while the answer
  // in HandlerTable carries two lists.
  EXPECT_EQ(m.Tag(), S::GetOnlineFriends);
  EXPECT_EQ(m.GetReader().ReadString(), "1_Me_notfb");
}

// The social friends come to the server as friend info strings; an empty list sends nothing.
TEST_F(FriendManagerTest, SocialFriendsAreSentUnlessThereAreNone) {
  // The event reaches the server through the component's subscription, so the component must exist
  // and have run a frame before anything is raised.
  engine::GameObject::Create("FriendManager")->AddComponent<FriendManager>();
  world.RunFrame();
  game::fbWalaKaam::AddFbFrndDb().Raise({});
  EXPECT_TRUE(NothingSent());
  // The three fields are joined with underscores into the usual info form, "100002_Al_FbLogin".
  game::fbWalaKaam::AddFbFrndDb().Raise({{"100002", "Al", "FbLogin"}});
  net::Message m = NextRequest();
  EXPECT_EQ(m.Tag(), S::AddMyFriends);
  EXPECT_EQ(m.GetReader().ReadStrings(), V{"100002_Al_FbLogin"});
}

// With the connection object gone first, the component still removes all its handlers: none may
// be left on a destroyed component.
TEST_F(FriendManagerTest, DestroyedAfterTheConnectionLeavesNoHandlerBehind) {
  auto* manager = engine::GameObject::Create("FriendManager")->AddComponent<FriendManager>();
  world.RunFrame();
  // Without a subscription at this point the final check would pass even if nothing had been
  // removed.
  ASSERT_TRUE(game::fbWalaKaam::AddFbFrndDb().HasSubscribers());
  // The frame after this call carries out the destruction, and the null client below confirms that
  // the component is torn down with no connection left to unsubscribe from.
  engine::Destroy(engine::GameObject::Find("GameControl"));
  world.RunFrame();
  ASSERT_EQ(game::GameControl::Client(), nullptr);
  engine::Destroy(&manager->gameObject());
  world.RunFrame();
  EXPECT_FALSE(game::fbWalaKaam::AddFbFrndDb().HasSubscribers());
  EXPECT_FALSE(game::FriendLayoutGroup::AddFbFrndDb().HasSubscribers());
}

}  // namespace
