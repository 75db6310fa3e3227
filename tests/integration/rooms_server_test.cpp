// The room plug-in of a real server, driven at protocol level; its answers are decoded with the
// game's own record readers, so the two sides cannot drift apart.
#include <gtest/gtest.h>

#include <set>

#include "game/rooms/player.hpp"
#include "game/rooms/room.hpp"
#include "net/login_subjects.hpp"
#include "net/message_reader.hpp"
#include "net/room_subjects.hpp"
#include "server/plugins/room_plugin.hpp"
#include "tests/support/test_client.hpp"
#include "tests/support/test_server.hpp"

namespace {

using namespace testing_support;
using net::LoginSubjects;
using S = net::RoomSubjects;

struct RoomAnswer {
  game::Room room;
  std::vector<game::Player> players;
};

class RoomPluginTest : public ::testing::Test {
 protected:
  // Members reported as silent are dropped at once here; the identity table checks that a member
  // the server hears from is not.
  RoomPluginTest() : dir_("rooms"), server_(dir_.Path(), [](server::ServerSettings& s) { s.silentMemberAfter = {}; }) {
    server_.Start();
  }

  // A connection signed in to a new account named `name`.
  std::unique_ptr<TestClient> SignedIn(const std::string& name) {
    auto c = Connected();
    c->AddUser(name, "secret-" + name);
    Expect(*c, LoginSubjects::AddUserSuccess);
    c->Login(name, "secret-" + name);
    Expect(*c, LoginSubjects::LoginSuccess);
    return c;
  }
  std::unique_ptr<TestClient> Connected() { return ConnectedClient(server_.Port()); }

  static Bytes Expect(TestClient& c, std::uint16_t tag) { return ExpectNext(c, tag); }
  static bool Quiet(TestClient& c) {
    auto m = c.Next(std::chrono::milliseconds(150));
    if (m) ADD_FAILURE() << "unexpected message with tag " << m->Tag();
    return !m;
  }
  // A room and the players after it, to the end of the payload.
  static RoomAnswer Decode(const Bytes& payload) {
    net::MessageReader r(payload);
    RoomAnswer a;
    a.room = net::ReadRoom(r);
    while (r.Remaining() > 0) a.players.push_back(net::ReadPlayer(r));
    return a;
  }
  static std::vector<game::Room> DecodeRooms(const Bytes& payload) {
    net::MessageReader r(payload);
    std::vector<game::Room> rooms;
    while (r.Remaining() > 0) rooms.push_back(net::ReadRoom(r));
    return rooms;
  }

  static void Create(TestClient& c, const std::string& name, std::uint8_t mode, std::int32_t type = 0,
                     bool visible = true) {
    net::MessageWriter w;
    w.WriteString(name).WriteBool(visible).WriteInt32(type).WriteByte(mode);
    c.Send(S::Create, w);
  }
  static void Join(TestClient& c, std::uint16_t room, std::int32_t type = 0) {
    net::MessageWriter w;
    w.WriteUInt16(room).WriteInt32(type);
    c.Send(S::Join, w);
  }
  // The account of `c` buys `horse`, so that it may ride it.
  static void Buy(TestClient& c, std::int32_t horse) {
    net::MessageWriter w;
    w.WriteInt32(horse);
    c.Send(LoginSubjects::BuyHorse, w);
    Expect(c, LoginSubjects::BuyHorseSuccess);
  }
  static void WithRoom(TestClient& c, std::uint16_t tag, std::uint16_t room) {
    net::MessageWriter w;
    w.WriteUInt16(room);
    c.Send(tag, w);
  }
  std::vector<game::Room> OpenRooms(TestClient& c) {
    c.Send(S::GetOpenRooms);
    return DecodeRooms(Expect(c, S::GetOpenRooms));
  }
  static std::uint16_t IdOf(TestClient& c) { return c.Raw().ID(); }

  // `host` creates a room and the others join it in order; the host hears each join.
  std::uint16_t Fill(TestClient& host, const std::vector<TestClient*>& others, std::uint8_t mode = 0) {
    Create(host, "500", mode);
    const std::uint16_t room = Decode(Expect(host, S::CreateSuccess)).room.Id;
    for (size_t i = 0; i < others.size(); ++i) {
      Join(*others[i], room);
      Expect(*others[i], S::JoinSuccess);
      Expect(host, S::PlayerJoined);
      for (size_t j = 0; j < i; ++j) Expect(*others[j], S::PlayerJoined);
    }
    return room;
  }

  DataDir dir_;
  TestServer server_;
};

TEST_F(RoomPluginTest, CreatorIsHostOnTheFirstSlot) {
  auto a = SignedIn("ann");
  Buy(*a, 2);
  Create(*a, "500", 2, 2);
  RoomAnswer created = Decode(Expect(*a, S::CreateSuccess));
  EXPECT_EQ(created.room.Name, "500");
  EXPECT_EQ(created.room.Mode, 2);
  EXPECT_EQ(created.room.MaxPlayers, server::RoomPlugin::Capacity);
  EXPECT_EQ(created.room.CurrentPlayers, 1);
  ASSERT_EQ(created.players.size(), 1u);
  const game::Player& me = created.players[0];
  EXPECT_EQ(me.Id, IdOf(*a));
  EXPECT_EQ(me.Name, "ann");
  EXPECT_TRUE(me.IsHost);
  EXPECT_EQ(me.posi, 0);
  EXPECT_EQ(me.TypeNo, 2);  // the horse it sent
  EXPECT_FALSE(me.DbRegId.empty());

  // The creator opens its room at once.
  WithRoom(*a, S::StartGame, created.room.Id);
  EXPECT_TRUE(Expect(*a, S::StartGameSuccess).empty());
}

// Members are shown by the name given when the account was made: a social player by its profile
// name, not by the numeric id that is its user name.
TEST_F(RoomPluginTest, MembersCarryTheAccountsDisplayName) {
  auto social = Connected();
  social->AddUser("100001", "linked-secret", "100001", 100000, "Ann Social");
  Expect(*social, LoginSubjects::AddUserSuccess);
  social->Login("100001", "linked-secret", "100001");
  Expect(*social, LoginSubjects::LoginSuccess);
  auto plain = SignedIn("bo");

  Create(*social, "500", 0);
  const RoomAnswer created = Decode(Expect(*social, S::CreateSuccess));
  ASSERT_EQ(created.players.size(), 1u);
  EXPECT_EQ(created.players[0].Name, "Ann Social");

  Join(*plain, created.room.Id);
  const RoomAnswer joined = Decode(Expect(*plain, S::JoinSuccess));
  ASSERT_EQ(joined.players.size(), 2u);
  EXPECT_EQ(joined.players[0].Name, "Ann Social");
  EXPECT_EQ(joined.players[1].Name, "bo");  // made without a display name of its own
  const Bytes announced = Expect(*social, S::PlayerJoined);
  net::MessageReader r(announced);
  EXPECT_EQ(net::ReadPlayer(r).Name, "bo");
}

// Joiners take the lowest free slot, hear every member and are announced to the others; a full
// room is neither listed nor joinable, and a slot freed by a leaver is taken again.
TEST_F(RoomPluginTest, SlotsJoinsAndCapacity) {
  std::vector<std::unique_ptr<TestClient>> c;
  for (int i = 0; i < 6; ++i) c.push_back(SignedIn("rider" + std::to_string(i)));
  const std::uint16_t room = Fill(*c[0], {c[1].get(), c[2].get()});

  Buy(*c[3], 1);
  Join(*c[3], room, 1);
  RoomAnswer joined = Decode(Expect(*c[3], S::JoinSuccess));
  ASSERT_EQ(joined.players.size(), 4u);
  EXPECT_EQ(joined.room.CurrentPlayers, 4);
  std::set<int> slots;
  for (auto& p : joined.players) slots.insert(p.posi);
  EXPECT_EQ(slots, (std::set<int>{0, 1, 2, 3}));
  EXPECT_EQ(joined.players.back().Id, IdOf(*c[3]));
  EXPECT_EQ(joined.players.back().TypeNo, 1);
  for (int i = 0; i < 3; ++i) {
    const Bytes payload = Expect(*c[i], S::PlayerJoined);
    net::MessageReader r(payload);
    game::Player p = net::ReadPlayer(r);
    EXPECT_EQ(p.Id, IdOf(*c[3]));
    EXPECT_EQ(p.posi, 3);
    EXPECT_FALSE(p.IsHost);
  }

  // Slot 1 goes free and is the next joiner's.
  c[1]->Send(S::Leave);
  Expect(*c[1], S::LeaveSuccess);
  for (int i : {0, 2, 3}) Expect(*c[i], S::PlayerLeft);
  Join(*c[4], room);
  EXPECT_EQ(Decode(Expect(*c[4], S::JoinSuccess)).players.back().posi, 1);
  for (int i : {0, 2, 3}) Expect(*c[i], S::PlayerJoined);

  Join(*c[1], room);
  Expect(*c[1], S::JoinSuccess);  // the fifth rider
  EXPECT_TRUE(OpenRooms(*c[5]).empty());
  Join(*c[5], room);
  EXPECT_EQ(Expect(*c[5], S::JoinFailed), Bytes{server::RoomFailedCodes::RoomGone});
}

// The host leaving names the earliest remaining member as host; the last one leaving ends the room.
TEST_F(RoomPluginTest, HostHandOverAndTheLastOneOut) {
  auto a = SignedIn("ann"), b = SignedIn("bo"), c = SignedIn("cy");
  const std::uint16_t room = Fill(*a, {b.get(), c.get()});

  a->Send(S::Leave);
  Expect(*a, S::LeaveSuccess);
  for (TestClient* other : {b.get(), c.get()}) {
    const Bytes payload = Expect(*other, S::PlayerLeft);
    net::MessageReader r(payload);
    EXPECT_EQ(r.ReadUInt16(), IdOf(*a));
    EXPECT_EQ(r.ReadUInt32(), IdOf(*b));
    EXPECT_EQ(r.ReadString(), "ann");
  }
  // Only the new host may start now.
  WithRoom(*c, S::StartGame, room);
  EXPECT_EQ(Expect(*c, S::StartGameFailed), Bytes{server::RoomFailedCodes::NotHost});
  WithRoom(*b, S::StartGame, room);
  Expect(*b, S::StartGameSuccess);
  EXPECT_TRUE(Quiet(*c));  // the start answer is the host's alone

  // A member that is not host leaving keeps the host.
  c->Send(S::Leave);
  Expect(*c, S::LeaveSuccess);
  const Bytes payload = Expect(*b, S::PlayerLeft);
  net::MessageReader r(payload);
  r.ReadUInt16();
  EXPECT_EQ(r.ReadUInt32(), IdOf(*b));

  b->Send(S::Leave);
  Expect(*b, S::LeaveSuccess);
  EXPECT_TRUE(OpenRooms(*a).empty());
  Join(*a, room);
  EXPECT_EQ(Expect(*a, S::JoinFailed), Bytes{server::RoomFailedCodes::RoomGone});
}

// A member whose connection ends, or who signs out, leaves its room; the others hear it.
TEST_F(RoomPluginTest, DisconnectAndSignOutLeaveTheRoom) {
  auto a = SignedIn("ann"), b = SignedIn("bo"), c = SignedIn("cy");
  Fill(*a, {b.get(), c.get()});
  const std::uint16_t aId = IdOf(*a), bId = IdOf(*b);

  a.reset();  // the host's connection drops
  for (TestClient* other : {b.get(), c.get()}) {
    const Bytes payload = Expect(*other, S::PlayerLeft);
    net::MessageReader r(payload);
    EXPECT_EQ(r.ReadUInt16(), aId);
    EXPECT_EQ(r.ReadUInt32(), bId);
  }

  b->Send(LoginSubjects::LogoutUser);
  Expect(*b, LoginSubjects::LogoutSuccess);
  const Bytes payload = Expect(*c, S::PlayerLeft);
  net::MessageReader r(payload);
  EXPECT_EQ(r.ReadUInt16(), bId);
  EXPECT_EQ(r.ReadUInt32(), IdOf(*c));
  // The client's sign-out watcher sends a leave afterwards: it must not be sent anywhere else.
  b->Send(S::Leave);
  EXPECT_TRUE(Quiet(*b));
}

TEST_F(RoomPluginTest, OpenRoomListing) {
  auto a = SignedIn("ann"), b = SignedIn("bo"), c = SignedIn("cy"), d = SignedIn("dee");
  Create(*a, "500", 0);
  const std::uint16_t first = Decode(Expect(*a, S::CreateSuccess)).room.Id;
  Create(*b, "hidden", 1, 0, false);
  Expect(*b, S::CreateSuccess);
  Create(*c, "10000", 2);
  const std::uint16_t third = Decode(Expect(*c, S::CreateSuccess)).room.Id;

  auto rooms = OpenRooms(*d);
  ASSERT_EQ(rooms.size(), 2u);  // oldest first; the invisible room is not listed
  EXPECT_EQ(rooms[0].Id, first);
  EXPECT_EQ(rooms[0].Name, "500");
  EXPECT_EQ(rooms[1].Id, third);
  EXPECT_EQ(rooms[1].Mode, 2);
  EXPECT_EQ(rooms[1].CurrentPlayers, 1);
}

// Every refusal with its code, as the client decodes them.
// The horse a rider names travels to every member as its TypeNo: a player could race a dear horse
// it never bought, or a type no client has a look for.
TEST_F(RoomPluginTest, ARiderRidesOnlyTheFreeHorseOrOneItBought) {
  auto host = SignedIn("ann");
  Create(*host, "500", 0);
  const std::uint16_t room = Decode(Expect(*host, S::CreateSuccess)).room.Id;
  auto rider = SignedIn("bo");
  Buy(*rider, 3);
  struct Case {
    std::int32_t type;
    bool rides;
  } cases[] = {{0, true}, {3, true}, {1, false}, {8, false}, {9, false}, {-1, false}, {0x7FFFFFFF, false}};
  for (const auto& c : cases) {
    Join(*rider, room, c.type);
    if (!c.rides) {
      EXPECT_EQ(Expect(*rider, S::JoinFailed), Bytes{server::RoomFailedCodes::Malformed}) << c.type;
      Create(*rider, "mine", 0, c.type);
      EXPECT_EQ(Expect(*rider, S::CreateFailed), Bytes{server::RoomFailedCodes::Malformed}) << c.type;
      continue;
    }
    EXPECT_EQ(Decode(Expect(*rider, S::JoinSuccess)).players.back().TypeNo, c.type);
    Expect(*host, S::PlayerJoined);
    rider->Send(S::Leave);
    Expect(*rider, S::LeaveSuccess);
    Expect(*host, S::PlayerLeft);
  }
  EXPECT_TRUE(Quiet(*host));
}

TEST_F(RoomPluginTest, Refusals) {
  auto host = SignedIn("ann");
  Create(*host, "500", 0);
  const std::uint16_t room = Decode(Expect(*host, S::CreateSuccess)).room.Id;
  auto member = SignedIn("bo");
  Join(*member, room);
  Expect(*member, S::JoinSuccess);
  Expect(*host, S::PlayerJoined);
  auto outsider = SignedIn("cy");
  auto stranger = Connected();  // never signed in

  using Codes = server::RoomFailedCodes;
  struct Case {
    const char* name;
    TestClient* from;
    std::uint16_t tag;
    Bytes payload;
    std::uint16_t replyTag;
    Bytes reply;
  } cases[] = {
      {"create before signing in",
       stranger.get(),
       S::Create,
       {0, 0, 0, 2, '5', 0, 1, 0, 0, 0, 0, 0},
       S::CreateFailed,
       {Codes::NotSignedIn}},
      {"join before signing in", stranger.get(), S::Join, {0, 1, 0, 0, 0, 0}, S::JoinFailed, {Codes::NotSignedIn}},
      {"start before signing in", stranger.get(), S::StartGame, {0, 1}, S::StartGameFailed, {Codes::NotSignedIn}},
      {"list before signing in", stranger.get(), S::GetOpenRooms, {}, S::GetOpenRoomsFailed, {}},
      {"create cut short", outsider.get(), S::Create, {0, 0, 0, 2, '5', 0, 1}, S::CreateFailed, {Codes::Malformed}},
      {"create with an empty name",
       outsider.get(),
       S::Create,
       {0, 0, 0, 0, 1, 0, 0, 0, 0, 0},
       S::CreateFailed,
       {Codes::Malformed}},
      {"create with an unknown mode",
       outsider.get(),
       S::Create,
       {0, 0, 0, 2, '5', 0, 1, 0, 0, 0, 0, 3},
       S::CreateFailed,
       {Codes::Malformed}},
      {"create while in a room",
       member.get(),
       S::Create,
       {0, 0, 0, 2, '5', 0, 1, 0, 0, 0, 0, 0},
       S::CreateFailed,
       {Codes::AlreadyInRoom}},
      {"join cut short", outsider.get(), S::Join, {0}, S::JoinFailed, {Codes::Malformed}},
      {"join while in a room", member.get(), S::Join, {0, 1, 0, 0, 0, 0}, S::JoinFailed, {Codes::AlreadyInRoom}},
      {"join a room that is not there",
       outsider.get(),
       S::Join,
       {0xFF, 0xF0, 0, 0, 0, 0},
       S::JoinFailed,
       {Codes::RoomGone}},
      {"start cut short", host.get(), S::StartGame, {1}, S::StartGameFailed, {Codes::Malformed}},
      {"start by a member",
       member.get(),
       S::StartGame,
       {static_cast<uint8_t>(room >> 8), static_cast<uint8_t>(room)},
       S::StartGameFailed,
       {Codes::NotHost}},
      {"start of another room", host.get(), S::StartGame, {0xFF, 0xF0}, S::StartGameFailed, {Codes::NotHost}},
      {"start by an outsider",
       outsider.get(),
       S::StartGame,
       {static_cast<uint8_t>(room >> 8), static_cast<uint8_t>(room)},
       S::StartGameFailed,
       {Codes::NotHost}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    c.from->Send(c.tag, [&] {
      net::MessageWriter w;
      for (auto b : c.payload) w.WriteByte(b);
      return w;
    }());
    EXPECT_EQ(Expect(*c.from, c.replyTag), c.reply);
  }
  // None of it changed the room.
  EXPECT_TRUE(Quiet(*host));
  EXPECT_EQ(OpenRooms(*outsider).at(0).CurrentPlayers, 2);
}

// Probes reach the other members with the sender's id; a silent member can be dropped by another
// member of the same room only.
TEST_F(RoomPluginTest, ProbesAndDroppingASilentMember) {
  auto a = SignedIn("ann"), b = SignedIn("bo"), c = SignedIn("cy"), outsider = SignedIn("dee");
  const std::uint16_t room = Fill(*a, {b.get(), c.get()});
  Create(*outsider, "500", 0);
  const std::uint16_t otherRoom = Decode(Expect(*outsider, S::CreateSuccess)).room.Id;

  WithRoom(*b, S::PingSend, room);
  for (TestClient* other : {a.get(), c.get()}) {
    const Bytes payload = Expect(*other, S::PingSend);
    net::MessageReader r(payload);
    EXPECT_EQ(r.ReadUInt16(), IdOf(*b));
  }
  EXPECT_TRUE(Quiet(*b));
  WithRoom(*b, S::PingSend, otherRoom);  // a room it is not in: dropped
  EXPECT_TRUE(Quiet(*outsider));

  auto kick = [](TestClient& from, std::uint16_t inRoom, std::uint32_t who) {
    net::MessageWriter w;
    w.WriteUInt16(inRoom).WriteUInt32(who);
    from.Send(S::KickPlayer, w);
  };
  kick(*outsider, room, IdOf(*c));       // not a member of that room
  kick(*outsider, otherRoom, IdOf(*c));  // the target is not in the sender's room
  kick(*b, room, IdOf(*b));              // itself
  EXPECT_TRUE(Quiet(*a));

  kick(*b, room, IdOf(*c));
  for (TestClient* other : {a.get(), b.get()}) {
    const Bytes payload = Expect(*other, S::PlayerLeft);
    net::MessageReader r(payload);
    EXPECT_EQ(r.ReadUInt16(), IdOf(*c));
    EXPECT_EQ(r.ReadUInt32(), IdOf(*a));
  }
  // The dropped rider is out: its next leave just confirms it, and it no longer hears the room.
  WithRoom(*a, S::PingSend, room);
  Expect(*b, S::PingSend);
  c->Send(S::Leave);
  Expect(*c, S::LeaveSuccess);
}

}  // namespace
