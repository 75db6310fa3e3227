/*
 * Hand-built server messages go straight into RoomManager::OnDataHandler, and the tests check the
 * events raised, the warnings logged, the shared state and the scene that follows. In the other
 * direction, RoomManager's request calls are made and the loopback server's record is read for tag
 * and payload. The fixture connects first, so "Login" is the active scene from which scene changes
 * are judged. Current room, host flag and GameManager's fields are reached through static
 * accessors, so a test sets the values it depends on. The last test alone uses real components and
 * network delivery, to count how often one message is handled.
 */
#include "game/rooms/room_manager.hpp"

#include <gtest/gtest.h>

#include "engine/core/game_object.hpp"
#include "engine/core/object_api.hpp"
#include "game/core/game_manager.hpp"
#include "net/login_subjects.hpp"
#include "net/room_subjects.hpp"
#include "rooms_fixture.hpp"

namespace {

using game::GameManager;
using game::RoomManager;
using roomstest::Bytes;
using roomstest::kMyId;
using roomstest::Payload;
using roomstest::Received;
using S = net::RoomSubjects;
using V = std::vector<std::string>;

// Writes down every event of the room client, in order.
struct EventLog {
  V events;
  // Declared after events, so these handles are destroyed before the list their callbacks write
  // to. The callbacks capture this, so a log must not be copied or moved while it is listening.
  std::vector<engine::Subscription> subs;
  EventLog() {
    subs.push_back(RoomManager::onSuccessfulJoinRoom().Subscribe([this](const RoomManager::PlayerList& players) {
      // Each name brings its own leading space, so JoinAnswer() gives "joined Ann Me Bo" and an
      // empty list would give just "joined".
      std::string names;
      for (auto& p : players) names += " " + p->Name;
      events.push_back("joined" + names);
    }));
    subs.push_back(RoomManager::onSuccessfulLeaveRoom().Subscribe([this] { events.push_back("left"); }));
    subs.push_back(RoomManager::onReceivedOpenRooms().Subscribe([this](const std::vector<game::Room>& rooms) {
      // With no rooms the entry is the bare word "rooms", which tells an empty listing apart from
      // a refused one, where no event is raised at all.
      std::string names;
      for (auto& r : rooms) names += " " + std::to_string(r.Id) + ":" + r.Name;
      events.push_back("rooms" + names);
    }));
    subs.push_back(RoomManager::onPlayerJoined().Subscribe(
        [this](const std::shared_ptr<game::Player>& p) { events.push_back("playerJoined " + p->Name); }));
    // The member who left comes first and the host second: "playerLeft 5 3" means 5 is gone and 3
    // is host.
    subs.push_back(RoomManager::onPlayerLeft().Subscribe([this](uint32_t left, uint32_t host) {
      events.push_back("playerLeft " + std::to_string(left) + " " + std::to_string(host));
    }));
    // The id is printed in decimal. The probe case sends bytes 0x01 0x02, high byte first, so
    // 0x0102 appears as "ping 258".
    subs.push_back(RoomManager::onPingReceive().Subscribe(
        [this](uint32_t id) { events.push_back("ping " + std::to_string(id)); }));
    subs.push_back(RoomManager::onStartPingInRoom().Subscribe([this] { events.push_back("startPing"); }));
    subs.push_back(RoomManager::onMenuLoading().Subscribe(
        [this](int32_t v) { events.push_back("menuLoading " + std::to_string(v)); }));
  }
};

class RoomManagerTest : public roomstest::RoomsTest {
 protected:
  // menuScene and raceScene stay unset, so loading the menu or race scene changes the active name
  // without running the game's scene builders.
  void SetUp() override { Connect(); }
};

// Room records follow each other with no count in front. The first relies on WriteRoom's defaults
// of five places and one rider; the second spells out 5 and 4.
Bytes TwoRooms() {
  return Payload([](auto& w) {
    roomstest::WriteRoom(w, 3, "500", 0);
    roomstest::WriteRoom(w, 9, "1000", 2, 5, 4);
  });
}

// One room record, then its members back to back. This client's record sits in the middle and is
// not the host's, so taking the first, the last or the host entry as "me" would fail the tests
// that use this answer.
Bytes JoinAnswer() {
  return Payload([](auto& w) {
    roomstest::WriteRoom(w, 12, "1000", 1, 5, 3);
    roomstest::WritePlayer(w, 3, "Ann", true, 0);
    roomstest::WritePlayer(w, kMyId, "Me", false, 2, 4, "acc7");
    roomstest::WritePlayer(w, 5, "Bo", false, 1);
  });
}

// A room holds five riders; a hostile server's list of six or more is refused whole.
Bytes SixMembers() {
  return Payload([](auto& w) {
    roomstest::WriteRoom(w, 12, "1000", 1, 5, 6);
    // The ids come out as 1, 7, 3, 4, 5, 6. This client is among them and member 1 is host, so the
    // list's length is what sets it apart from an acceptable answer.
    for (uint32_t id = 1; id <= 6; ++id)
      roomstest::WritePlayer(w, id == 2 ? kMyId : id, "R" + std::to_string(id), id == 1, 0);
  });
}

// Every answer the room client handles, with the events it raises, what it logs and the scene it asks
// for. Failure replies of the wrong length only warn, but still drop the loading overlay first.
TEST_F(RoomManagerTest, HandlerTable) {
  struct Case {
    const char* name;
    uint16_t tag;
    Bytes payload;
    V events;
    const char* warning;  // a warning that must be logged, or none
    const char* scene;    // the scene loaded afterwards ("Login" when nothing was asked for)
  } cases[] = {
      {"open rooms, in payload order", S::GetOpenRooms, TwoRooms(), V{"rooms 3:500 9:1000"}, nullptr, "Login"},
      {"no open rooms", S::GetOpenRooms, {}, V{"rooms"}, nullptr, "Login"},
      {"listing refused", S::GetOpenRoomsFailed, {}, V{}, nullptr, "Login"},
      {"create: bad data", S::CreateFailed, {0}, V{"menuLoading 0"}, "Invalid CreateRoom data sent!", "Login"},
      {"create: not signed in", S::CreateFailed, {1}, V{"menuLoading 0"}, "Player not logger in!", "Login"},
      {"create: code 2", S::CreateFailed, {2}, V{"menuLoading 0"}, "Invalid errorId!", "Login"},
      {"create: unknown code", S::CreateFailed, {200}, V{"menuLoading 0"}, "Invalid errorId!", "Login"},
      {"create: empty failure",
       S::CreateFailed,
       {},
       V{"menuLoading 0"},
       "Invalid CreateRoomFailed Error data received.",
       "Login"},
      {"create: two-byte failure",
       S::CreateFailed,
       {1, 1},
       V{"menuLoading 0"},
       "Invalid CreateRoomFailed Error data received.",
       "Login"},
      {"join: bad data", S::JoinFailed, {0}, V{"menuLoading 0"}, "Invalid JoinRoom data sent!", "Login"},
      {"join: already in a room", S::JoinFailed, {2}, V{"menuLoading 0"}, "Player already is in a room!", "Login"},
      {"join: room gone", S::JoinFailed, {3}, V{"menuLoading 0"}, "Room doesn't exist anymore", "Login"},
      {"join: unknown code", S::JoinFailed, {4}, V{"menuLoading 0"}, "Invalid errorId!", "Login"},
      {"join: two-byte failure",
       S::JoinFailed,
       {3, 0},
       V{"menuLoading 0"},
       "Invalid JoinRoomRoomFailed Error data received.",
       "Login"},
      {"start: bad data", S::StartGameFailed, {0}, V{"menuLoading 0"}, "Invalid StartGame data sent!", "Login"},
      {"start: not the host", S::StartGameFailed, {2}, V{"menuLoading 0"}, "You are not the host!", "Login"},
      {"start: code 3", S::StartGameFailed, {3}, V{"menuLoading 0"}, "Invalid errorId!", "Login"},
      {"start: empty failure",
       S::StartGameFailed,
       {},
       V{"menuLoading 0"},
       "Invalid StartGame Error data received.",
       "Login"},
      {"join success", S::JoinSuccess, JoinAnswer(), V{"joined Ann Me Bo", "startPing"}, nullptr, "Race"},
      {"join success listing more than a room holds", S::JoinSuccess, SixMembers(), V{"menuLoading 0"},
       "more than a room holds; refused", "Login"},
      {"join success cut short", S::JoinSuccess, Payload([](auto& w) {
         // The room record is whole, but the only member stops after its four-byte id, so reading
         // runs out of data inside the member. The case expects no join event, yet the race scene
         // is still loaded.
         roomstest::WriteRoom(w, 12, "1000", 1);
         w.WriteUInt32(3);
       }),
       V{}, "ended early", "Race"},
      {"member joined", S::PlayerJoined, Payload([](auto& w) { roomstest::WritePlayer(w, 5, "Bo", false, 1); }),
       V{"playerJoined Bo"}, nullptr, "Login"},
      {"member left", S::PlayerLeft, Payload([](auto& w) { w.WriteUInt16(5).WriteUInt32(3).WriteString("Bo"); }),
       V{"playerLeft 5 3"}, nullptr, "Login"},
      {"room opened", S::StartGameSuccess, {}, V{"startPing", "menuLoading 1"}, nullptr, "Login"},
      {"probe", S::PingSend, {0x01, 0x02}, V{"ping 258"}, nullptr, "Login"},
      {"probe without id", S::PingSend, {0x01}, V{}, "ended early", "Login"},
      {"a request tag", S::Create, {1, 2, 3}, V{}, nullptr, "Login"},
      {"kick is never answered", S::KickPlayer, {}, V{}, nullptr, "Login"},
      {"login tag", net::LoginSubjects::LogoutSuccess, {}, V{}, nullptr, "Login"},
      {"friend tag", 256, {1}, V{}, nullptr, "Login"},
      {"racing tag", 768, {}, V{}, nullptr, "Login"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A successful join earlier in the table leaves its room set; clearing it starts every case
    // outside a room.
    RoomManager::CurrentRoom().reset();
    EventLog heard;
    // Several cases expect the same text, such as "Invalid errorId!", so an old entry could
    // satisfy a later case if the log were kept.
    log.Clear();

    RoomManager::OnDataHandler(Received(c.tag, c.payload));

    // Compared before any frame runs, so the events must be raised inside the handler call itself.
    EXPECT_EQ(heard.events, c.events);
    // A null warning skips this check; it does not demand that the log stay empty.
    if (c.warning) {
      EXPECT_TRUE(Logged(engine::LogLevel::Warning, c.warning));
    }
    EXPECT_EQ(SceneAfterFrame(), c.scene);
    // Go back to the sign-in scene, or the next case expecting "Login" would see the "Race" left
    // by this one. The load takes effect only in the frame that follows.
    if (world.scenes().activeName() != "Login") {
      world.scenes().Load("Login");
      world.RunFrame();
    }
  }
}

TEST_F(RoomManagerTest, CreateSuccessMakesTheCreatorHostAndOpensTheRoomAtOnce) {
  // Nobody listens to the join event: the start request must still go out.
  RoomManager::OnDataHandler(Received(S::CreateSuccess, Payload([](auto& w) {
                                        roomstest::WriteRoom(w, 0x0A0B, "500", 2);
                                        roomstest::WritePlayer(w, kMyId, "Me", true, 0, 3, "acc7");
                                      })));
  // An ASSERT, because the next lines dereference the room; the same holds for MyPlayer below.
  ASSERT_TRUE(RoomManager::CurrentRoom());
  EXPECT_EQ(RoomManager::CurrentRoom()->Id, 0x0A0B);
  EXPECT_EQ(RoomManager::CurrentRoom()->Mode, 2);
  EXPECT_TRUE(RoomManager::IsHost());
  ASSERT_TRUE(GameManager::Instance().MyPlayer);
  EXPECT_EQ(GameManager::Instance().MyPlayer->DbRegId, "acc7");
  EXPECT_EQ(GameManager::Instance().MyPlayer->TypeNo, 3);

  // The handler sends this request by itself. Its payload is the new room's id, high byte first:
  // 0x0A0B becomes 0A 0B.
  net::Message start = NextRequest();
  EXPECT_EQ(start.Tag(), S::StartGame);
  EXPECT_EQ(roomstest::PayloadOf(start), (Bytes{0x0A, 0x0B}));
  // The creator reaches the race scene through the opened room, not through this answer.
  EXPECT_EQ(SceneAfterFrame(), "Login");
}

TEST_F(RoomManagerTest, JoinSuccessFindsMeByConnectionIdAndSharesTheRecord) {
  std::string sceneDuringEvent;
  RoomManager::PlayerList heard;
  auto sub = RoomManager::onSuccessfulJoinRoom().Subscribe([&](const RoomManager::PlayerList& players) {
    sceneDuringEvent = world.scenes().activeName();
    // Copying the list keeps its shared pointers, so the record itself can be compared with
    // MyPlayer once the event is over.
    heard = players;
  });
  RoomManager::IsHost() = true;  // a new join overwrites it

  RoomManager::OnDataHandler(Received(S::JoinSuccess, JoinAnswer()));

  // The scene that was up when the answer came still hears the join; the race scene follows.
  EXPECT_EQ(sceneDuringEvent, "Login");
  ASSERT_EQ(heard.size(), 3u);
  auto& me = GameManager::Instance().MyPlayer;
  ASSERT_TRUE(me);
  EXPECT_EQ(me->Name, "Me");
  EXPECT_EQ(me->posi, 2);
  EXPECT_EQ(me.get(), heard[1].get());  // one record, seen by the roster and the game state alike
  EXPECT_FALSE(RoomManager::IsHost());
  EXPECT_EQ(RoomManager::CurrentRoom()->Id, 12);
  EXPECT_EQ(SceneAfterFrame(), "Race");
}

TEST_F(RoomManagerTest, JoinSuccessWithoutMeKeepsMyRecord) {
  auto before = std::make_shared<game::Player>();
  GameManager::Instance().MyPlayer = before;
  RoomManager::OnDataHandler(Received(S::JoinSuccess, Payload([](auto& w) {
                                        roomstest::WriteRoom(w, 12, "1000", 1);
                                        roomstest::WritePlayer(w, 3, "Ann", true, 0);
                                      })));
  // Compares pointers, so even a new record with equal contents would fail.
  EXPECT_EQ(GameManager::Instance().MyPlayer, before);
  // Ann's record carries the host mark, but the flag speaks for this client only.
  EXPECT_FALSE(RoomManager::IsHost());
  EXPECT_TRUE(Logged(engine::LogLevel::Warning, "no member with this client's id"));
}

// Host status moves to this client only when the notice names it; it is never taken away here.
TEST_F(RoomManagerTest, MemberLeftNoticeAndTheHostFlag) {
  struct Case {
    bool hostBefore;
    uint32_t newHostId;
    bool hostAfter;
  } cases[] = {{false, kMyId, true}, {true, 3, true}, {false, 3, false}, {true, kMyId, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "host before " << c.hostBefore << ", new host " << c.newHostId);
    RoomManager::IsHost() = c.hostBefore;
    // The leaver's id takes two bytes and the new host's four; a name follows. The leaver, 9, is
    // neither this client nor any host named in the table.
    RoomManager::OnDataHandler(Received(
        S::PlayerLeft, Payload([&](auto& w) { w.WriteUInt16(9).WriteUInt32(c.newHostId).WriteString("Gone"); })));
    EXPECT_EQ(RoomManager::IsHost(), c.hostAfter);
  }
}

TEST_F(RoomManagerTest, LeaveSuccessEndsTheVisitAndReturnsToTheMenu) {
  // Room and InRoom are set first so that clearing them can be seen.
  RoomManager::CurrentRoom() = game::Room{4, "500", 0, 5, 2};
  GameManager::Instance().InRoom = true;
  EventLog heard;
  RoomManager::OnDataHandler(Received(S::LeaveSuccess));
  EXPECT_FALSE(RoomManager::CurrentRoom());
  EXPECT_FALSE(GameManager::Instance().InRoom);
  EXPECT_EQ(heard.events, V{"left"});
  EXPECT_EQ(SceneAfterFrame(), "MainMenu_horse");
}

// What each request puts on the wire.
TEST_F(RoomManagerTest, RequestsOnTheWire) {
  // Start, probe and drop take no room argument, so their leading bytes 01 02 must come from this
  // room's id.
  RoomManager::CurrentRoom() = game::Room{0x0102, "500", 0, 5, 2};
  struct Case {
    const char* name;
    std::function<void()> send;
    uint16_t tag;
    // Numbers go high byte first: -1 is four FF bytes, and 50000 is 0xC350 at the end of eight.
    // Text has a four-byte length counted in bytes, then two bytes per character, low byte first,
    // so "ab" is length 4 and a 0 b 0.
    Bytes payload;
  } cases[] = {
      {"create", [] { RoomManager::CreateRoom("ab", true, 3, 2); }, S::Create,
       Bytes{0, 0, 0, 4, 'a', 0, 'b', 0, 1, 0, 0, 0, 3, 2}},
      {"join", [] { RoomManager::JoinRoom(0x0A0B, -1); }, S::Join, Bytes{0x0A, 0x0B, 0xFF, 0xFF, 0xFF, 0xFF}},
      {"leave", [] { RoomManager::LeaveRoom(); }, S::Leave, Bytes{}},
      {"open rooms", [] { RoomManager::GetOpenRooms(); }, S::GetOpenRooms, Bytes{}},
      {"start", [] { RoomManager::StartGame(); }, S::StartGame, Bytes{0x01, 0x02}},
      {"probe", [] { RoomManager::SendPing(); }, S::PingSend, Bytes{0x01, 0x02}},
      {"drop a member", [] { RoomManager::KickPlayer(0x01020304); }, S::KickPlayer,
       Bytes{0x01, 0x02, 0x01, 0x02, 0x03, 0x04}},
      {"purse", [] { RoomManager::UpdateMyCash(50000, "R"); }, net::LoginSubjects::UpdateCash,
       Bytes{0, 0, 0, 2, 'R', 0, 0, 0, 0, 0, 0, 0, 0xC3, 0x50}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    c.send();
    // Reading after each call ties the message to its case; an extra message from one call would
    // turn up as the next case's request.
    net::Message m = NextRequest();
    EXPECT_EQ(m.Tag(), c.tag);
    EXPECT_EQ(roomstest::PayloadOf(m), c.payload);
  }
}

TEST_F(RoomManagerTest, RoomRequestsOutsideARoomSendNothing) {
  RoomManager::CurrentRoom().reset();
  RoomManager::StartGame();
  RoomManager::SendPing();
  RoomManager::KickPlayer(3);
  // Waits a short while for a message, so a request still on its way to the server is noticed too.
  EXPECT_TRUE(NothingSent());
  EXPECT_TRUE(Logged(engine::LogLevel::Warning, "not in a room"));
}

// The handler is subscribed once however many room clients the scenes hold, and stays subscribed
// until the last of them goes.
TEST_F(RoomManagerTest, OneSubscriptionForAllComponents) {
  int heard = 0;
  auto sub = RoomManager::onPingReceive().Subscribe([&](uint32_t) { ++heard; });
  auto* a = engine::GameObject::Create("A")->AddComponent<RoomManager>();
  engine::GameObject::Create("B")->AddComponent<RoomManager>();
  // Sent over the connection rather than handed to OnDataHandler, because the subscription made by
  // the components is what is being tested.
  server.Send(S::PingSend, Bytes{0, 5});
  ASSERT_TRUE(gametest::PumpUntil(world, [&] { return heard > 0; }));
  // The wait ends at the first event; these extra frames give a second handling of the same probe
  // time to show up.
  world.RunFrames(3);
  EXPECT_EQ(heard, 1);

  // The first component goes while B remains. If the subscription belonged to A alone, the next
  // probe would go unheard and the wait below would fail.
  engine::Destroy(&a->gameObject());
  world.RunFrame();
  server.Send(S::PingSend, Bytes{0, 5});
  ASSERT_TRUE(gametest::PumpUntil(world, [&] { return heard > 1; }));
  world.RunFrames(3);
  EXPECT_EQ(heard, 2);
}

}  // namespace
