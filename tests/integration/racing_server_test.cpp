// The racing plug-in of a real server, driven at protocol level: relays, computer riders, the
// start, and the result lists with their identity rules and the final flag.
#include <gtest/gtest.h>

#include <set>

#include "net/login_subjects.hpp"
#include "net/message_reader.hpp"
#include "net/racing_subjects.hpp"
#include "net/rank_record.hpp"
#include "net/room_subjects.hpp"
#include "server/plugins/room_plugin.hpp"
#include "tests/support/test_client.hpp"
#include "tests/support/test_server.hpp"

namespace {

using namespace testing_support;
using net::LoginSubjects;
using R = net::RacingSubjects;
using S = net::RoomSubjects;

// A rider has two identities: the connection's id, which relayed movements carry, and the
// account's record id. A rank has to name both correctly.
struct Rider {
  std::unique_ptr<TestClient> client;
  std::string name;
  std::string dbId;  // account record id
  std::uint16_t Id() const { return client->Raw().ID(); }
  TestClient& operator*() const { return *client; }
  TestClient* operator->() const { return client.get(); }
};

struct ResultList {
  bool final = false;
  std::vector<net::Rank> ranks;
};

class RacingPluginTest : public ::testing::Test {
 protected:
  // The riders here report results at once, far faster than any horse runs: the checks of what
  // a horse can do have tests of their own.
  explicit RacingPluginTest(std::function<void(server::ServerSettings&)> tweak = {})
      : dir_("racing"), server_(dir_.Path(), [tweak = std::move(tweak)](server::ServerSettings& s) {
          // Set before the tweak runs, so a derived fixture can still override it.
          s.raceChecks = false;
          if (tweak) tweak(s);
        }) {
    server_.Start();
  }

  // Creates the account before logging in, so a name can be used just once per test. The 64-bit
  // field at the head of the login reply is read to get past it to the account's record id.
  Rider SignedIn(const std::string& name) {
    Rider r{ConnectedClient(server_.Port()), name, ""};
    r->AddUser(name, "secret-" + name);
    ExpectNext(*r, LoginSubjects::AddUserSuccess);
    r->Login(name, "secret-" + name);
    const Bytes signedIn = ExpectNext(*r, LoginSubjects::LoginSuccess);
    net::MessageReader reader(signedIn);
    reader.ReadInt64();
    r.dbId = reader.ReadString();
    return r;
  }

  // Shows that nothing arrived within 150 ms and costs that much time on each success. A stray
  // message is taken off the queue as it is reported, and one left unread by an earlier step fails
  // here too, so each step has to consume all it causes.
  static bool Quiet(TestClient& c) {
    auto m = c.Next(std::chrono::milliseconds(150));
    if (m) ADD_FAILURE() << "unexpected message with tag " << m->Tag();
    return !m;
  }
  // Serves the requests whose whole payload is the room id, such as a jump, the start or the
  // result request.
  static void WithRoom(TestClient& c, std::uint16_t tag, std::uint16_t room) {
    net::MessageWriter w;
    w.WriteUInt16(room);
    c.Send(tag, w);
  }
  // The payload is the final flag followed by ranks up to its end; there is no count, so an empty
  // list is a single flag.
  static ResultList DecodeList(const Bytes& payload) {
    net::MessageReader r(payload);
    ResultList list;
    list.final = r.ReadBool();
    while (r.Remaining() > 0) list.ranks.push_back(net::ReadRank(r));
    return list;
  }
  static ResultList ExpectList(TestClient& c) { return DecodeList(ExpectNext(c, R::RankPlayer)); }

  // `host` creates a room of `mode` and the others join it; every join notice is consumed.
  static std::uint16_t Room(const Rider& host, const std::vector<const Rider*>& others, std::uint8_t mode = 0) {
    net::MessageWriter create;
    create.WriteString("500").WriteBool(true).WriteInt32(0).WriteByte(mode);
    host->Send(S::Create, create);
    const Bytes created = ExpectNext(*host, S::CreateSuccess);
    net::MessageReader reader(created);
    const std::uint16_t room = reader.ReadUInt16();
    // With two others, b and c, the join of c brings JoinSuccess to c and PlayerJoined to both the
    // host and b. The inner loop reads the notices of those who joined earlier, which would
    // otherwise fail a later Quiet.
    for (std::size_t i = 0; i < others.size(); ++i) {
      net::MessageWriter join;
      join.WriteUInt16(room).WriteInt32(0);
      (*others[i])->Send(S::Join, join);
      ExpectNext(**others[i], S::JoinSuccess);
      ExpectNext(*host, S::PlayerJoined);
      for (std::size_t j = 0; j < i; ++j) ExpectNext(**others[j], S::PlayerJoined);
    }
    return room;
  }
  // The host asks for computer riders; every member hears the same riders. Returns their names.
  static std::vector<std::string> AddRiders(const Rider& host, const std::vector<const Rider*>& members,
                                            std::uint16_t room, std::size_t expected) {
    // `members` must list the host as well, since the host gets the riders like the others. With
    // `expected` at 0 nothing is read and the result is empty.
    WithRoom(*host, R::AiGenrate, room);
    std::vector<std::string> names;
    for (const Rider* m : members) {
      std::vector<std::string> heard;
      for (std::size_t i = 0; i < expected; ++i) {
        const Bytes rider = ExpectNext(**m, R::AiGenrate);
        net::MessageReader r(rider);
        heard.push_back(r.ReadString());
        const std::int32_t type = r.ReadInt32();
        EXPECT_GE(type, 0);
        EXPECT_LT(type, 10);
        EXPECT_EQ(r.Remaining(), 0u);
      }
      // The first member's list becomes the reference, and the lists of the others must match it
      // in order as well as in content.
      if (names.empty()) names = heard;
      EXPECT_EQ(heard, names) << "every member hears the same riders";
    }
    return names;
  }
  static void Start(const Rider& host, const std::vector<const Rider*>& members, std::uint16_t room) {
    WithRoom(*host, R::StartRace, room);
    // The start notice has an empty payload. It is read for each member given, so one left out of
    // `members` keeps an unread message.
    for (const Rider* m : members) EXPECT_TRUE(ExpectNext(**m, R::StartRace).empty());
  }
  static void SendRank(TestClient& c, std::uint16_t room, const net::Rank& rank) {
    net::MessageWriter w;
    w.WriteUInt16(room);
    net::WriteRank(w, rank);
    c.Send(R::RankPlayer, w);
  }
  // The connection id goes in as decimal text, and `time` fills both time fields. This is a report
  // the server accepts once the race has started; the refusal cases below are made by spoiling one
  // field of it.
  static net::Rank OwnRank(const Rider& r, float time) {
    return net::Rank{std::to_string(r.Id()), r.name, 0, time, r.dbId, "notfb", time, net::Rank::FinishedWayPoint};
  }
  // Computer riders share one id and the account mark "Ai", so the name alone tells them apart.
  static net::Rank RiderRank(const std::string& name, float time) {
    return net::Rank{net::Rank::ComputerRiderId, name, 11, time, "Ai", "notfb", time, net::Rank::FinishedWayPoint};
  }

  DataDir dir_;
  TestServer server_;
};

TEST_F(RacingPluginTest, MovementsAreRelayedWithinTheRoomUnderTheSendersId) {
  Rider a = SignedIn("ann"), b = SignedIn("bob"), c = SignedIn("cid");
  const std::uint16_t room = Room(a, {&b});
  // Cid gets a room of his own, so his messages below come from a player who is in a room, just
  // not in the one he names.
  Room(c, {});

  struct Case {
    std::uint16_t tag;
    std::function<void(net::MessageWriter&)> rest;  // the fields after the room id
  };
  const Case cases[] = {
      {R::SpeedFactor, [](net::MessageWriter& w) { w.WriteSingle(-14.9f); }},
      {R::Jump, [](net::MessageWriter&) {}},
      {R::HitHurdle, [](net::MessageWriter&) {}},
      {R::myWaypointNo, [](net::MessageWriter& w) { w.WriteInt32(41); }},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.tag);
    // The two payloads differ in their first field: the room id that goes in comes out as the
    // sender's id. A waypoint report of (room, 41) from bob must reach both members as (bob's id,
    // 41).
    net::MessageWriter sent, relayed;
    sent.WriteUInt16(room);
    k.rest(sent);
    relayed.WriteUInt16(b.Id());
    k.rest(relayed);
    b->Send(k.tag, sent);
    const Bytes expected(relayed.Data().begin(), relayed.Data().end());
    EXPECT_EQ(ExpectNext(*a, k.tag), expected);
    EXPECT_EQ(ExpectNext(*b, k.tag), expected) << "the sender hears its own copy";

    // Naming a room it is not in relays nothing, to either room.
    c->Send(k.tag, sent);
  }
  // A relay of one of cid's messages would carry his id, so it would either break the comparison
  // in the next case or be left over here.
  EXPECT_TRUE(Quiet(*a));
  EXPECT_TRUE(Quiet(*b));
  EXPECT_TRUE(Quiet(*c));
}

TEST_F(RacingPluginTest, MalformedMovementsAreRefusedAndTheConnectionStays) {
  Rider a = SignedIn("ann");
  const std::uint16_t room = Room(a, {});
  // The first two bytes of each payload are placeholders, replaced below by the real room id, so
  // that a message is refused for its own defect and not for naming a wrong room.
  const std::vector<std::pair<std::uint16_t, Bytes>> bad = {
      {R::SpeedFactor, {0x00}},                           // the room id ends early
      {R::SpeedFactor, {0, 0, 0x3F, 0x80}},               // the angle ends early
      {R::SpeedFactor, {0, 0, 0x7F, 0xC0, 0x00, 0x00}},   // the angle is not a number
      {R::Jump, {0, 0, 0x01}},                            // a byte too many
      {R::myWaypointNo, {0, 0, 0xFF, 0xFF, 0xFF, 0xFF}},  // waypoint -1
      {R::RankPlayer, {0, 0, 0, 0, 0, 0x10}},             // a string longer than the payload
  };
  // Tag and payload are taken by value, which lets the payload be patched although the table is
  // const.
  for (auto [tag, payload] : bad) {
    // The room id goes high byte first: room 258 becomes 01 02. The one-byte payload gets the high
    // byte alone and stays too short.
    payload[0] = static_cast<std::uint8_t>(room >> 8);
    if (payload.size() > 1) payload[1] = static_cast<std::uint8_t>(room);
    a->Raw().SendMessage(net::Message(tag, payload));
  }
  // The sender normally hears its own movements, so silence here means that none of the messages
  // was relayed.
  EXPECT_TRUE(Quiet(*a));
  EXPECT_TRUE(server_.LogContains("refused"));

  // A well-formed jump on the same connection must still be relayed, which shows that the rider is
  // both connected and in the room.
  WithRoom(*a, R::Jump, room);
  ExpectNext(*a, R::Jump);
}

// Members and expected computer riders add up to five in each case used below, down to five
// members and no rider at all.
struct FieldCase {
  std::size_t members;
  std::size_t riders;
};

class RacingComputerRiderTest : public RacingPluginTest, public ::testing::WithParamInterface<FieldCase> {};

TEST_P(RacingComputerRiderTest, TheHostFillsTheFieldToFiveOnceAndTheRoomTakesNoMoreJoins) {
  std::vector<Rider> riders;
  for (std::size_t i = 0; i < GetParam().members; ++i) riders.push_back(SignedIn("rider" + std::to_string(i)));
  std::vector<const Rider*> all, others;
  // The pointers are taken in a second loop, once `riders` is full; growing the vector could move
  // its elements and leave them dangling.
  for (const Rider& r : riders) all.push_back(&r);
  others.assign(all.begin() + 1, all.end());
  const std::uint16_t room = Room(riders[0], others);

  // In the one-member case there is nobody but the host who could ask, so this step is skipped.
  if (!others.empty()) {
    WithRoom(**others[0], R::AiGenrate, room);  // not the host
    for (const Rider* m : all) EXPECT_TRUE(Quiet(**m));
  }
  const auto names = AddRiders(riders[0], all, room, GetParam().riders);
  std::set<std::string> distinct(names.begin(), names.end());
  EXPECT_EQ(distinct.size(), names.size());
  for (const std::string& name : names) {
    // More than four characters, so that something is left of the name when the board cuts it; the
    // check below requires the last four to be digits.
    ASSERT_GT(name.size(), 4u);
    // The board shows the name without its last four characters.
    EXPECT_EQ(name.substr(name.size() - 4).find_first_not_of("0123456789"), std::string::npos) << name;
  }

  // With five members the first request already added nobody; in the other cases this would add
  // riders a second time if the server did not remember the first request.
  WithRoom(*riders[0], R::AiGenrate, room);  // once per race
  for (const Rider* m : all) EXPECT_TRUE(Quiet(**m));

  // A room that is full of members turns away a newcomer anyway, so closure by the computer riders
  // can be tested only while there are places left.
  if (GetParam().members < server::RoomPlugin::Capacity) {
    Rider late = SignedIn("late");
    net::MessageWriter join;
    join.WriteUInt16(room).WriteInt32(0);
    late->Send(S::Join, join);
    EXPECT_EQ(ExpectNext(*late, S::JoinFailed), Bytes{server::RoomFailedCodes::RoomGone});
    late->Send(S::GetOpenRooms);
    EXPECT_TRUE(ExpectNext(*late, S::GetOpenRooms).empty());
  }
}

INSTANTIATE_TEST_SUITE_P(Fields, RacingComputerRiderTest,
                         ::testing::Values(FieldCase{1, 4}, FieldCase{3, 2}, FieldCase{5, 0}),
                         [](const auto& info) { return std::to_string(info.param.members) + "Members"; });

TEST_F(RacingPluginTest, OnlyTheHostStartsOnceAndTheRoomIsClosed) {
  Rider a = SignedIn("ann"), b = SignedIn("bob"), c = SignedIn("cid");
  const std::uint16_t room = Room(a, {&b});

  // Both requests name the right room, so what must stop them is who sends them.
  WithRoom(*b, R::StartRace, room);  // a member, not the host
  WithRoom(*c, R::StartRace, room);  // an outsider
  EXPECT_TRUE(Quiet(*a));
  EXPECT_TRUE(Quiet(*b));

  Start(a, {&a, &b}, room);
  WithRoom(*a, R::StartRace, room);  // a second start would restart every countdown
  EXPECT_TRUE(Quiet(*a));
  EXPECT_TRUE(Quiet(*b));

  c->Send(S::GetOpenRooms);
  // The closed room is gone from the list of open rooms, and joining it by its id fails as well.
  EXPECT_TRUE(ExpectNext(*c, S::GetOpenRooms).empty());
  net::MessageWriter join;
  join.WriteUInt16(room).WriteInt32(0);
  c->Send(S::Join, join);
  EXPECT_EQ(ExpectNext(*c, S::JoinFailed), Bytes{server::RoomFailedCodes::RoomGone});

  // Computer riders come before the start, not during the race.
  WithRoom(*a, R::AiGenrate, room);
  EXPECT_TRUE(Quiet(*a));
}

TEST_F(RacingPluginTest, RanksNameOnlyTheirSenderAndTheHostsComputerRiders) {
  Rider a = SignedIn("ann"), b = SignedIn("bob");
  const std::uint16_t room = Room(a, {&b});
  const auto names = AddRiders(a, {&a, &b}, room, 3);

  // The same kind of report is accepted from bob further down, so it is refused here because the
  // race has not started.
  SendRank(*b, room, OwnRank(b, 30));  // before the start
  EXPECT_TRUE(Quiet(*b));
  Start(a, {&a, &b}, room);

  struct Refused {
    const char* what;
    const Rider* from;
    net::Rank rank;
  };
  // Each copy starts as bob's valid report and has one field changed, so a refusal can be traced
  // to that field.
  net::Rank otherId = OwnRank(b, 30), otherAccount = OwnRank(b, 30);
  otherId.Id = std::to_string(a.Id());
  otherAccount.DbId = a.dbId;
  net::Rank badTime = OwnRank(b, 30);
  badTime.TrackTimeSpend = -1;
  // The invented rider's name also ends in four digits, like the real ones, so it has to be
  // refused for not being among the riders the server added and not for its form.
  const Refused refused[] = {
      {"another member's id", &b, otherId},
      {"another member's account", &b, otherAccount},
      {"a negative time", &b, badTime},
      {"a computer rider from a member", &b, RiderRank(names[0], 30)},
      {"a computer rider the server did not add", &a, RiderRank("Intruder0000", 30)},
  };
  for (const Refused& r : refused) {
    SCOPED_TRACE(r.what);
    SendRank(**r.from, room, r.rank);
    // A refused report is not answered at all: neither its sender nor the other member gets a
    // list.
    EXPECT_TRUE(Quiet(*a));
    EXPECT_TRUE(Quiet(*b));
  }

  // Name and social id come from the account, whatever the report says.
  net::Rank forged = OwnRank(b, 30.5f);
  forged.Name = "Champion";
  forged.FbId = "1234567";
  SendRank(*b, room, forged);
  for (const Rider* m : {&a, &b}) {
    const ResultList list = ExpectList(**m);
    ASSERT_EQ(list.ranks.size(), 1u);
    EXPECT_EQ(list.ranks[0].Name, "bob");
    EXPECT_EQ(list.ranks[0].FbId, "notfb");
    EXPECT_EQ(list.ranks[0].DbId, b.dbId);
    EXPECT_EQ(list.ranks[0].TrackTimeSpend, 30.5f);
    // Ann and the three computer riders are still missing, so one rank cannot complete the list.
    EXPECT_FALSE(list.final);
  }

  // Once per rider.
  SendRank(*b, room, OwnRank(b, 20));
  SendRank(*a, room, RiderRank(names[0], 31));
  // One list each is expected for the two reports above. Had bob's repeated rank been taken, a
  // second list would be waiting and the Quiet checks below would fail.
  ExpectList(*a);
  ExpectList(*b);
  // A better time does not replace the first: the rider came in with 31 and the later 10 is
  // ignored.
  SendRank(*a, room, RiderRank(names[0], 10));
  EXPECT_TRUE(Quiet(*a));
  EXPECT_TRUE(Quiet(*b));
  EXPECT_TRUE(server_.LogContains("a member reports only its own rank"));
}

TEST_F(RacingPluginTest, TheListIsFinalOnceEveryRiderIsIn) {
  Rider a = SignedIn("ann"), b = SignedIn("bob"), c = SignedIn("cid");
  const std::uint16_t room = Room(a, {&b, &c});
  const auto names = AddRiders(a, {&a, &b, &c}, room, 2);
  Start(a, {&a, &b, &c}, room);

  SendRank(*b, room, OwnRank(b, 40));
  // One of five riders is in, so the flag is false in the list that each member gets.
  for (const Rider* m : {&a, &b, &c}) EXPECT_FALSE(ExpectList(**m).final);

  // The result request is answered to the sender alone, with the list as it stands.
  WithRoom(*c, R::ReqResult, room);
  const ResultList now = ExpectList(*c);
  EXPECT_FALSE(now.final);
  ASSERT_EQ(now.ranks.size(), 1u);
  EXPECT_EQ(now.ranks[0].Id, std::to_string(b.Id()));
  EXPECT_TRUE(Quiet(*a));

  // A member leaves before its finish: it counts as done, but the others are still racing.
  c->Send(S::Leave);
  ExpectNext(*c, S::LeaveSuccess);
  for (const Rider* m : {&a, &b}) {
    ExpectNext(**m, S::PlayerLeft);
    // The leaver no longer has to be waited for, but ann and both computer riders still do, so the
    // departure sends no new list.
    EXPECT_TRUE(Quiet(**m));
  }
  // Every member left is in; the computer riders are not yet.
  SendRank(*a, room, OwnRank(a, 41));
  SendRank(*a, room, RiderRank(names[1], 42));
  // Two reports bring two lists to each member. After both of them three ranks are in and one
  // computer rider, names[0], is still out, so neither list is final.
  for (int i = 0; i < 2; ++i) {
    for (const Rider* m : {&a, &b}) EXPECT_FALSE(ExpectList(**m).final);
  }
  SendRank(*a, room, RiderRank(names[0], 43));
  for (const Rider* m : {&a, &b}) {
    const ResultList list = ExpectList(**m);
    EXPECT_TRUE(list.final);
    std::vector<std::string> order;
    for (const net::Rank& r : list.ranks) order.push_back(r.Name);
    // names[1] comes before names[0] because it was reported first, not in the order in which the
    // riders were added. Cid left without a finish and has no entry.
    EXPECT_EQ(order, (std::vector<std::string>{"bob", "ann", names[1], names[0]})) << "in order of arrival";
  }
  // Asking again after the end still gives a final list, so a client that missed the push can
  // catch up.
  WithRoom(*b, R::ReqResult, room);
  EXPECT_TRUE(ExpectList(*b).final);
}

TEST_F(RacingPluginTest, TheLastRiderStillRacingLeavingMakesTheListFinal) {
  Rider a = SignedIn("ann"), b = SignedIn("bob");
  const std::uint16_t room = Room(a, {&b});
  // Without computer riders the field is just the two members, so ann's finish and bob's departure
  // together settle the race.
  Start(a, {&a, &b}, room);  // no computer riders asked for
  SendRank(*a, room, OwnRank(a, 40));
  EXPECT_FALSE(ExpectList(*a).final);
  ExpectList(*b);

  b->Send(S::Leave);
  ExpectNext(*b, S::LeaveSuccess);
  ExpectNext(*a, S::PlayerLeft);
  // Nobody reports or asks here: the departure itself makes the server send the list again, after
  // the PlayerLeft notice, now with the flag set.
  const ResultList list = ExpectList(*a);
  EXPECT_TRUE(list.final);
  ASSERT_EQ(list.ranks.size(), 1u);
  EXPECT_EQ(list.ranks[0].Name, "ann");
}

class RacingTimeoutTest : public RacingPluginTest {
 protected:
  RacingTimeoutTest()
      : RacingPluginTest([](server::ServerSettings& s) {
          // The two limits differ so that the test can tell which one was applied: a list at about
          // 300 ms would mean the ordinary limit, one at 600 ms or later the time trial's.
          s.raceTimeout = std::chrono::milliseconds(300);
          s.timeTrialRaceTimeout = std::chrono::milliseconds(600);
        }) {}
};

TEST_F(RacingTimeoutTest, TheListTurnsFinalWhenTheRacesTimeIsUp) {
  Rider a = SignedIn("ann"), b = SignedIn("bob");
  const std::uint16_t room = Room(a, {&b}, 1);  // time trial: the longer limit
  AddRiders(a, {&a, &b}, room, 3);
  // Read before the start is requested, so the measured span includes the server's whole limit and
  // the lower bound below cannot fail through a late reading.
  const auto started = std::chrono::steady_clock::now();
  Start(a, {&a, &b}, room);
  SendRank(*a, room, OwnRank(a, 140));
  // These are the lists that answer ann's own report; they are read here so that the next one can
  // only be a push that nobody asked for.
  ExpectList(*a);
  ExpectList(*b);

  for (const Rider* m : {&a, &b}) {
    const ResultList list = ExpectList(**m);  // pushed at the time-out, with what is in
    EXPECT_TRUE(list.final);
    // Bob and the three computer riders never reported. The time-out ends the race without them
    // and adds no entries on their behalf.
    EXPECT_EQ(list.ranks.size(), 1u);
  }
  EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(600));

  // A rank arriving after the time-out is still kept and the list stays final.
  SendRank(*b, room, OwnRank(b, 150));
  const ResultList late = ExpectList(*a);
  // The flag does not go back to false although the computer riders are still missing; the late
  // rank just extends the list from one entry to two.
  EXPECT_TRUE(late.final);
  EXPECT_EQ(late.ranks.size(), 2u);
  ExpectList(*b);
}

}  // namespace
