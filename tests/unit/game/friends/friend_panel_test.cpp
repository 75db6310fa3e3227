/*
 * Runs the friend panel inside a test world, from the first request for the list to the buttons
 * that invite a friend into a room. Lists are handed to the panel directly, presence changes and
 * notifications come in as raised events, and the results are read from the rows, the popups and
 * the messages at the test server. The rows' relay calls are caught as events by Sends. Delays
 * pass by running the world for a given time, so checks sit shortly before or after the panel's
 * own constants.
 */
#include <gtest/gtest.h>

#include "engine/core/object_api.hpp"
#include "engine/platform/settings_store.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/text.hpp"
#include "engine/ui/ui_driver.hpp"
#include "friends_fixture.hpp"
#include "game/core/pref_keys.hpp"
#include "game/friends/accept_req_status.hpp"
#include "game/friends/friend_manager.hpp"
#include "game/friends/join_req_intitialize.hpp"
#include "game/friends/os_wala_kaam.hpp"
#include "game/login/login_manager.hpp"
#include "game/rooms/player_info.hpp"
#include "game/rooms/player_listing.hpp"
#include "net/login_subjects.hpp"
#include "net/message_reader.hpp"
#include "net/room_subjects.hpp"

namespace {

using namespace friendstest;
using game::FriendManager;
using roomstest::Payload;
using roomstest::Received;

// What the rows asked the relay to send: "otherid code msg" per greeting or invitation.
struct Sends {
  // In the order the rows sent them; "2 4 notfb" is friend 2, code 4 and the text "notfb".
  V sent;
  engine::Subscription greet, invite;
  Sends() {
    greet = FriendListing::TellFriendOnline().Subscribe(
        [this](const std::string& other, const std::string& msg, int32_t code) {
          sent.push_back(other + " " + std::to_string(code) + " " + msg);
        });
    // This event has two more strings than the greeting; they are left out so both kinds share one
    // form.
    invite = FriendListing::onFbFriendJoinRequest().Subscribe(
        [this](const std::string& other, const std::string&, const std::string&, const std::string& msg, int32_t code) {
          sent.push_back(other + " " + std::to_string(code) + " " + msg);
        });
  }
};

class FriendPanelTest : public FriendsTest {
 protected:
  // Goes past the network, so a test decides exactly when a list arrives.
  void List(V online, V offline) { Panel()->FriendListUpdate(online, offline); }

  engine::GameObject* Find(const char* name) { return engine::GameObject::Find(name); }
  // A part of the friend panel, shown or not.
  engine::GameObject* Obj(const char* path) {
    // The search starts at the canvas, so the canvas must exist; a missing part below it gives
    // null.
    engine::Transform* t = Find("FriendCanvas")->transform().Find(path);
    return t ? &t->gameObject() : nullptr;
  }
  std::string TextOf(const char* path) {
    engine::Transform* t = Find("FriendCanvas")->transform().Find(path);
    auto* text = t ? t->gameObject().GetComponent<engine::Text>() : nullptr;
    // A missing object or text gives a value no label has, so the comparison fails with a readable
    // message instead of a null access.
    return text ? text->text : "<none>";
  }
};

TEST_F(FriendPanelTest, StartAsksForTheListAndRowsSortOnlineFirstByCharacterCode) {
  Load(3);
  // Half a second short of the delay nothing may be sent; the next run ends half a second past it.
  world.RunFor(FriendLayoutGroup::kAskDelay - 0.5);
  EXPECT_TRUE(NothingSent());
  world.RunFor(1);
  auto ask = NextRequest();
  EXPECT_EQ(ask.Tag(), S::GetOnlineFriends);
  EXPECT_EQ(ask.GetReader().ReadString(), "acc1_Me_notfb");

  int status = 0;
  auto sub = FriendLayoutGroup::ActiveFrndStatus().Subscribe([&] { ++status; });
  // Capitals have lower character codes than small letters, so Zed comes before apple. "7-bad" has
  // no underscore to cut at: it is logged and skipped while the other rows are still made.
  List({"2_owl_notfb", "3_Hawk_notfb", "5_apple_notfb", "6_Zed_notfb"}, {"4_crow_notfb", "7-bad"});
  EXPECT_EQ(Rows(), (V{"Hawk+", "Zed+", "apple+", "owl+", "crow-"}));
  // Raised once for the whole list, not once for each row.
  EXPECT_EQ(status, 1);
  EXPECT_TRUE(Logged(engine::LogLevel::Error, "7-bad"));
  // Online rows sit above offline ones, one row height apart.
  world.RunFrame();
  auto y = [](const engine::Ref<FriendListing>& r) {
    return r->GetComponent<engine::RectTransform>()->anchoredPosition().y;
  };
  // Index 3 is the last of the four online rows, so the offline list has to go on from it without
  // a gap or an overlap.
  const auto& on = FriendLayoutGroup::_onlineFriends();
  EXPECT_FLOAT_EQ(y(on[1]) - y(on[0]), FriendLayoutGroup::kRowHeight);
  EXPECT_FLOAT_EQ(y(FriendLayoutGroup::_offlineFriends()[0]) - y(on[3]), FriendLayoutGroup::kRowHeight);
  // An offline friend counts as a friend; the refused entry does not.
  EXPECT_TRUE(FriendLayoutGroup::IsFriend("4"));
  EXPECT_FALSE(FriendLayoutGroup::IsFriend("7"));
}

TEST_F(FriendPanelTest, PresenceMovesRowsBetweenTheLists) {
  OpenMenu();
  List({"2_owl_notfb"}, {"4_crow_notfb"});
  int status = 0;
  auto sub = FriendLayoutGroup::ActiveFrndStatus().Subscribe([&] { ++status; });
  // Steps build on each other, so each expected list starts from the result of the step before. A
  // sign-in carries the full info, a sign-out just the id.
  struct Step {
    const char* name;
    bool login;
    const char* info;
    V rows;
  } steps[] = {
      {"a stranger signs in: nothing added", true, "9_Eve_notfb", V{"owl+", "crow-"}},
      {"an offline friend signs in", true, "4_crow_notfb", V{"crow+", "owl+"}},
      {"an unknown id signs out", false, "9", V{"crow+", "owl+"}},
      {"an online friend signs out", false, "2", V{"crow+", "owl-"}},
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(s.name);
    const int before = status;
    if (s.login) FriendManager::onFriendLogin().Raise(s.info);
    else FriendManager::onFriendLogout().Raise(s.info);
    world.RunFrame();
    EXPECT_EQ(Rows(), s.rows);
    EXPECT_EQ(status, before + 1);  // re-sorted every time
  }
  // The row that went offline keeps its name and type.
  EXPECT_EQ(FriendLayoutGroup::_offlineFriends()[0]->type, "notfb");
}

TEST_F(FriendPanelTest, EmptyListsEmptyThePanelAndGreetNobody) {
  OpenMenu();
  List({"2_owl_notfb"}, {});
  // Lets owl's greeting go out before Sends starts to listen, so that it cannot be mistaken for
  // one caused by the empty list.
  world.RunFor(FriendLayoutGroup::kGreetDelay + 0.1);
  Sends sends;
  int status = 0;
  auto sub = FriendLayoutGroup::ActiveFrndStatus().Subscribe([&] { ++status; });
  List({}, {});
  world.RunFor(FriendLayoutGroup::kGreetDelay + 0.1);
  EXPECT_EQ(Rows(), V{});
  // The status event is raised for an empty list too, so listeners hear that the friends are gone.
  EXPECT_EQ(status, 1);
  EXPECT_EQ(sends.sent, V{});
  EXPECT_TRUE(Find("FriendCanvas")->transform().Find("FriendObj/List/Empty")->gameObject().activeSelf());
}

// A server that lists more friends than the panel holds cannot make it grow without end.
TEST_F(FriendPanelTest, ListsLongerThanThePanelHoldsAreCut) {
  OpenMenu();
  V many;
  // The loop includes the limit itself, which makes one friend more than the panel holds, the
  // smallest list that must be cut.
  for (size_t i = 0; i <= FriendLayoutGroup::kMaxFriends; ++i) many.push_back(std::to_string(i) + "_f_notfb");
  List({}, many);
  EXPECT_EQ(FriendLayoutGroup::_offlineFriends().size(), FriendLayoutGroup::kMaxFriends);
  EXPECT_TRUE(Logged(engine::LogLevel::Warning, "is not listed"));
}

// Every friend, online or not, is greeted once per sign-in, however often the list comes.
TEST_F(FriendPanelTest, FriendsAreGreetedOncePerSignIn) {
  OpenMenu();
  Sends sends;
  List({"2_owl_notfb"}, {"4_crow_notfb"});
  world.RunFor(FriendLayoutGroup::kGreetDelay - 0.5);
  EXPECT_EQ(sends.sent, V{});
  world.RunFor(1);
  // The offline friend is greeted as well: presence does not matter here.
  EXPECT_EQ(sends.sent, (V{"2 4 notfb", "4 4 notfb"}));
  // The same friends once more; after another full greeting delay the count must still be two.
  List({"2_owl_notfb"}, {"4_crow_notfb"});
  world.RunFor(FriendLayoutGroup::kGreetDelay + 0.1);
  EXPECT_EQ(sends.sent.size(), 2u);
}

// A sign-out and a sign-in as another player must not leave the first player's friends listed.
TEST_F(FriendPanelTest, SignOutClearsTheListsAndTheNextSignInAsksAgain) {
  OpenMenu();
  // Takes the first player's request off the queue, so the one read after the second sign-in must
  // be new.
  NextRequestWith(S::GetOnlineFriends);
  List({"2_owl_notfb"}, {"4_crow_notfb"});
  Load(1);  // the sign-in scene removes the panel
  engine::Destroy(Find("FriendCanvas"));
  world.RunFrame();
  // The lists are static and outlive the panel, so its removal has to empty them.
  EXPECT_EQ(Rows(), V{});
  EXPECT_FALSE(FriendLayoutGroup::created());

  // Must come before the menu opens, because the panel's request carries the info of whoever is
  // signed in then.
  SignInAs("acc2", "Bo");
  Sends sends;
  OpenMenu();
  auto ask = NextRequestWith(S::GetOnlineFriends);
  ASSERT_TRUE(ask);
  EXPECT_EQ(ask->GetReader().ReadString(), "acc2_Bo_notfb");
  List({"9_Al_notfb"}, {});
  world.RunFor(FriendLayoutGroup::kGreetDelay + 0.1);
  EXPECT_EQ(Rows(), V{"Al+"});
  EXPECT_EQ(sends.sent, V{"9 4 notfb"});  // the new player greets its own friends
}

TEST_F(FriendPanelTest, ASecondPanelRemovesItselfAndTheFirstKeepsItsRows) {
  OpenMenu();
  List({"2_owl_notfb"}, {});
  Load(3);  // the menu again: its builder finds the panel alive
  world.RunFrame();
  int panels = 0;
  // Objects already marked for destruction can still be in the world's list, so they are not
  // counted.
  for (auto& o : world.objects())
    if (o->name() == "FriendCanvas" && !o->destroyPending()) ++panels;
  EXPECT_EQ(panels, 1);
  EXPECT_EQ(Rows(), V{"owl+"});
  // A panel made by other means destroys itself as it wakes.
  auto* stray = engine::GameObject::Create("Stray")->AddComponent<FriendLayoutGroup>();
  world.RunFrame();
  // The stray may be destroyed by now, so its address is compared and never followed.
  EXPECT_TRUE(stray == nullptr || !FriendLayoutGroup::Instance() || FriendLayoutGroup::Instance().get() != stray);
  EXPECT_EQ(Rows(), V{"owl+"});
}

TEST_F(FriendPanelTest, ANewFriendshipReplacesTheRowAndShowsTheBanner) {
  OpenMenu();
  List({}, {"4_crow_notfb"});
  std::string nowFriend;
  auto sub = game::AcceptReqStatus::onNowFriend().Subscribe([&](const std::string& id) { nowFriend = id; });
  // The flag says that the friend is online. Crow was listed offline, so the old row must go;
  // otherwise crow would show twice.
  FriendManager::onSuccessfulAcceptRequest().Raise("4_crow_notfb", true);
  world.RunFrame();
  EXPECT_EQ(Rows(), V{"crow+"});
  // Listeners get the bare id cut from "4_crow_notfb", not the whole info.
  EXPECT_EQ(nowFriend, "4");
  EXPECT_TRUE(Obj("AcceptReqStatus")->activeSelf());
  EXPECT_EQ(TextOf("AcceptReqStatus/Name"), "crow");
  world.RunFor(game::AcceptReqStatus::kShown + 1);
  EXPECT_FALSE(Obj("AcceptReqStatus")->activeSelf());
}

TEST_F(FriendPanelTest, AnAcceptedFriendRequestGoesToTheServer) {
  OpenMenu();
  NextRequestWith(S::GetOnlineFriends);
  FriendManager::onNewFriendRequest().Raise("9_big_wolf_notfb");
  world.RunFor(1);
  ASSERT_TRUE(Obj("FrndReqReceiveObj")->activeSelf());
  EXPECT_EQ(TextOf("FrndReqReceiveObj/Name"), "big_wolf");
  ASSERT_TRUE(engine::UiDriver(world).Click("FriendCanvas/FrndReqReceiveObj/AcceptButton"));
  // Accepting is sent as AddMyFriends with a list of one, followed by the player's own info, the
  // same form as AddFriendDb.
  auto m = NextRequestWith(S::AddMyFriends);
  ASSERT_TRUE(m);
  auto r = m->GetReader();
  EXPECT_EQ(r.ReadStrings(), V{"9_big_wolf_notfb"});
  EXPECT_EQ(r.ReadString(), "acc1_Me_notfb");
  world.RunFor(1);
  EXPECT_FALSE(Obj("FrndReqReceiveObj")->activeSelf());  // out of the way once answered
}

class InvitationTest : public FriendPanelTest {
 protected:
  // The code arrives as text and picks what is shown: "1" an invitation, "2" the daily cash, "3"
  // an event message, "4" a friend who came online. How the info is read depends on that code.
  void Notify(const std::string& code, const std::string& info) {
    osWalaKaam().Raise("Hi, Al Challenge you for game... ", code, info);
  }
  static engine::Event<const std::string&, const std::string&, const std::string&>& osWalaKaam() {
    return game::osWalaKaam::onFbFriendReceiveOpen();
  }
  // Reaches the popup while it is hidden too, so its fields can be checked after a refusal.
  game::JoinReqIntitialize* Popup() { return Obj("TableReqObj")->GetComponent<game::JoinReqIntitialize>(); }
};

// A bad invitation must neither show the popup nor leave the last room and stake in it.
TEST_F(InvitationTest, TheInvitationIsReadBeforeThePopupShows) {
  OpenMenu();
  // Cut at the dashes: sender id 100002, room 12, stake 500, name Al.
  Notify("1", "100002-12-500-Al");
  ASSERT_TRUE(Obj("TableReqObj")->activeSelf());
  EXPECT_EQ(Popup()->roomId, 12);
  EXPECT_EQ(Popup()->roomCash, 500);
  EXPECT_EQ(TextOf("TableReqObj/Box/SenderName"), "Al");
  world.RunFor(FriendLayoutGroup::kInvitationShown + 0.1);
  EXPECT_FALSE(Obj("TableReqObj")->activeSelf());

  for (const char* bad : {"notfb-0-Al-join", "Al", "100002-x-500-Al"}) {
    SCOPED_TRACE(bad);
    Notify("1", bad);
    EXPECT_FALSE(Obj("TableReqObj")->activeSelf());
    // Still the room of the good invitation, which shows that a refused one wrote nothing into the
    // popup.
    EXPECT_EQ(Popup()->roomId, 12);
  }
  // The invitation itself is well formed; the code that is not a number is enough to refuse it.
  Notify("one", "100002-13-500-Al");
  EXPECT_FALSE(Obj("TableReqObj")->activeSelf());
}

TEST_F(InvitationTest, AnAffordableInvitationJoinsThatRoom) {
  OpenMenu();
  // Clears the list request, so the next message the server sees can be nothing but a join.
  NextRequestWith(S::GetOnlineFriends);
  struct Case {
    int64_t cash;
    bool joins;
  } cases[] = {{499, false}, {500, true}};
  // The stake is 500, so 499 is one short and 500 is just enough.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.cash);
    game::GameManager::Instance().Mycash = c.cash;
    Notify("1", "100002-12-500-Al");
    ASSERT_TRUE(engine::UiDriver(world).Click("FriendCanvas/TableReqObj/Box/JoinButton"));
    EXPECT_FALSE(Obj("TableReqObj")->activeSelf());
    // The refused case passes when nothing arrives within this time, so it waits the full 300
    // milliseconds.
    auto m = server.WaitForMessage(std::chrono::milliseconds(300));
    ASSERT_EQ(m.has_value(), c.joins);
    if (!c.joins) continue;
    EXPECT_EQ(m->Tag(), net::RoomSubjects::Join);
    EXPECT_EQ(m->GetReader().ReadUInt16(), 12);
  }
}

TEST_F(InvitationTest, OtherCodesShowTheirMessages) {
  OpenMenu();
  // The text shown is the notification's first argument, so an empty info does no harm here.
  Notify("3", "");
  EXPECT_TRUE(Obj("EventMsgObj")->activeSelf());
  EXPECT_EQ(TextOf("EventMsgObj/Box/Text"), "Hi, Al Challenge you for game... ");
  Notify("2", "");
  EXPECT_TRUE(Obj("DailyCashObj")->activeSelf());

  // A greeting is cut at its last underscore, which keeps "big_wolf" whole.
  Notify("4", "big_wolf_notfb");
  engine::GameObject* notice = Obj("FriendOnlineNoti");
  EXPECT_EQ(TextOf("FriendOnlineNoti/Box/Name"), "big_wolf is Online");
  // The box appears late and leaves by itself: hidden after 1 second, shown after 4, hidden again
  // after 8. Its text is already set while it is hidden.
  world.RunFor(1);
  EXPECT_FALSE(notice->transform().Find("Box")->gameObject().activeSelf());
  world.RunFor(3);
  EXPECT_TRUE(notice->transform().Find("Box")->gameObject().activeSelf());
  world.RunFor(4);
  EXPECT_FALSE(notice->transform().Find("Box")->gameObject().activeSelf());
}

// An invite button takes clicks only in a room, for an online friend who is not in that room.
TEST_F(InvitationTest, InviteButtonsFollowTheRoomAndItsRoster) {
  OpenMenu();
  List({"2_owl_notfb", "3_Hawk_notfb"}, {"4_crow_notfb"});
  // A row's button counts when it shows and takes clicks.
  auto states = [] {
    V out;
    // A fixed order of ids, so each place in the result stands for the same friend however the
    // rows are sorted. A friend whose button is off gives "-".
    for (const char* id : {"2", "3", "4"}) {
      bool on = false;
      for (auto* list : {&FriendLayoutGroup::_onlineFriends(), &FriendLayoutGroup::_offlineFriends()})
        for (auto& r : *list)
          if (r && r->id == id)
            on = r->_button->activeSelf() && r->_button->GetComponent<engine::Button>()->interactable;
      out.push_back(on ? id : "-");
    }
    return out;
  };
  EXPECT_EQ(states(), (V{"-", "-", "-"}));  // in no room

  // In a room with owl as a member.
  game::RoomManager::CurrentRoom() = game::Room{.Id = 12, .Name = "500", .Mode = 2};
  auto owl = std::make_shared<game::Player>();
  // The id within the room differs from the account id on purpose: rows hold "2", so they have to
  // be matched by DbRegId.
  owl->Id = 20;
  owl->DbRegId = "2";
  owl->Name = "owl";
  auto* row = engine::GameObject::Create("OwlRow")->AddComponent<game::PlayerListing>();
  row->Player = owl;
  // The join event names no player, so the roster must already hold owl when it is raised.
  game::PlayerInfo::_playerListings().emplace_back(row);
  game::PlayerInfo::onIsJoinFrnd().Raise();
  EXPECT_EQ(states(), (V{"-", "3", "-"}));

  // This event does name the player, and owl's button must come back although the roster still
  // lists him.
  game::PlayerInfo::onIsLeaveFrnd().Raise(owl);  // announced while still listed
  EXPECT_EQ(states(), (V{"2", "3", "-"}));

  // Leaving the room ourselves turns off all the buttons, Hawk's included.
  game::RoomManager::OnDataHandler(Received(net::RoomSubjects::LeaveSuccess));
  EXPECT_EQ(states(), (V{"-", "-", "-"}));
}

TEST_F(InvitationTest, AnInvitationCarriesTheRoomAndItsFeeAndWaitsTwelveSeconds) {
  OpenMenu();
  List({"2_owl_notfb"}, {});
  // Lets the greeting pass first, so that the invitation is the one entry in Sends.
  world.RunFor(FriendLayoutGroup::kGreetDelay + 0.1);
  game::RoomManager::CurrentRoom() = game::Room{.Id = 12, .Name = "1000", .Mode = 0};
  engine::Prefs::SetString(game::PrefKeys::username, "Me");
  Sends sends;
  FriendListing* row = FriendLayoutGroup::_onlineFriends()[0].get();
  row->InviteOtherOnlineFrnd();
  // The fee in the text is the room's Name, "1000"; friend 2 gets it with code 1. While the wait
  // runs, the animation stands in for the button, which blocks a second click.
  EXPECT_EQ(sends.sent, V{"2 1 notfb-12-1000-Me"});
  EXPECT_FALSE(row->_button->activeSelf());
  EXPECT_TRUE(row->waitAnim->activeSelf());
  world.RunFor(FriendListing::kInviteWait + 0.1);
  EXPECT_TRUE(row->_button->activeSelf());
  EXPECT_FALSE(row->waitAnim->activeSelf());

  // The button shows again by now, so it is the missing room that stops this invitation.
  game::RoomManager::CurrentRoom().reset();
  row->InviteOtherOnlineFrnd();
  EXPECT_EQ(sends.sent.size(), 1u);  // nothing to invite into
}

}  // namespace
