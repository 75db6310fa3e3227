// The purse ledger through the real plug-ins, at protocol level: clients race, report their purses
// as the game does (absolute values only) and forge some; what the next sign-in reports is the
// server's purse. Also the checks of what a horse can do, with the server's own clock.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "net/login_subjects.hpp"
#include "net/message_reader.hpp"
#include "net/racing_subjects.hpp"
#include "net/rank_record.hpp"
#include "net/room_subjects.hpp"
#include "tests/support/test_client.hpp"
#include "tests/support/test_server.hpp"

namespace {

using namespace testing_support;
using net::LoginSubjects;
using R = net::RacingSubjects;
using S = net::RoomSubjects;

constexpr std::int64_t kStart = 50000;  // a new account's purse
constexpr std::int64_t kForged = 1'000'000'000'000;

struct Rider {
  std::string name;
  std::unique_ptr<TestClient> client;
  std::string dbId;
  TestClient& operator*() const { return *client; }
  TestClient* operator->() const { return client.get(); }
  std::uint16_t Id() const { return client->Raw().ID(); }
};

class PurseLedgerTest : public ::testing::Test {
 protected:
  explicit PurseLedgerTest(bool raceChecks = false, std::function<void(server::ServerSettings&)> tweak = {})
      : dir_("ledger"), server_(dir_.Path(), [raceChecks, tweak](server::ServerSettings& s) {
          s.raceChecks = raceChecks;  // off: these riders report at once, far faster than any horse
          s.videoRewardsPerHour = 1;
          if (tweak) tweak(s);
        }) {
    server_.Start();
  }

  // Signs in; the purse LoginSuccess reports.
  std::int64_t SignIn(Rider& r) {
    r.client = ConnectedClient(server_.Port());
    r->Login(r.name, "secret-" + r.name);
    const Bytes signedIn = ExpectNext(*r, LoginSubjects::LoginSuccess);
    net::MessageReader reader(signedIn);
    const std::int64_t purse = reader.ReadInt64();
    r.dbId = reader.ReadString();
    return purse;
  }
  Rider NewRider(const std::string& name) {
    Rider r{name, ConnectedClient(server_.Port()), ""};
    r->AddUser(name, "secret-" + name);
    ExpectNext(*r, LoginSubjects::AddUserSuccess);
    EXPECT_EQ(SignIn(r), kStart);
    return r;
  }
  // Passes over what the other riders' comings and goings cause until a message with `tag`.
  static void Until(TestClient& c, std::uint16_t tag) {
    for (auto m = c.Next(); m; m = c.Next()) {
      if (m->Tag() == tag) return;
    }
    ADD_FAILURE() << "no message with tag " << tag;
  }
  // Signs out (after everything the connection sent before) and in again on a new connection.
  std::int64_t PurseAtNextSignIn(Rider& r) {
    r->Send(LoginSubjects::LogoutUser);
    Until(*r, LoginSubjects::LogoutSuccess);
    return SignIn(r);
  }
  static void WithRoom(TestClient& c, std::uint16_t tag, std::uint16_t room) {
    net::MessageWriter w;
    w.WriteUInt16(room);
    c.Send(tag, w);
  }
  // `host` opens a room with a fee of 500 (a flat race unless said), the others join; the joins
  // are consumed.
  static std::uint16_t Room(const Rider& host, const std::vector<Rider*>& others, std::uint8_t mode = 2) {
    net::MessageWriter create;
    create.WriteString("500").WriteBool(true).WriteInt32(0).WriteByte(mode);
    host->Send(S::Create, create);
    const Bytes created = ExpectNext(*host, S::CreateSuccess);
    net::MessageReader reader(created);
    const std::uint16_t room = reader.ReadUInt16();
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
  static void SendRank(TestClient& c, std::uint16_t room, const net::Rank& rank) {
    net::MessageWriter w;
    w.WriteUInt16(room);
    net::WriteRank(w, rank);
    c.Send(R::RankPlayer, w);
  }
  static net::Rank OwnRank(const Rider& r, float time) {
    return net::Rank{std::to_string(r.Id()), r.name, 0, time, r.dbId, "notfb", time, net::Rank::FinishedWayPoint};
  }
  // The result list every member hears after a rank; whether it is final.
  static bool ListHeard(const std::vector<Rider*>& members) {
    bool final = false;
    for (Rider* m : members) {
      const Bytes list = ExpectNext(**m, R::RankPlayer);
      final = !list.empty() && list[0] != 0;
    }
    return final;
  }

  DataDir dir_;
  TestServer server_;
};

TEST_F(PurseLedgerTest, EveryPurseIsSettledByTheServersResultsAndForgedRisesAreRefused) {
  Rider ann = NewRider("ann"), bob = NewRider("bob"), cid = NewRider("cid");

  // Ann collects the day's reward and watches a video; a second video within the hour is more
  // than the bound allows.
  ann->UpdateCash("ann", kStart + 2000);
  ann->UpdateCash("ann", kStart + 4000);
  ann->UpdateCash("ann", kStart + 6000);

  const std::uint16_t room = Room(ann, {&bob, &cid});
  WithRoom(*ann, R::AiGenrate, room);
  std::vector<std::string> riders;
  for (Rider* m : {&ann, &bob, &cid}) {
    for (int i = 0; i < 2; ++i) {
      const Bytes added = ExpectNext(**m, R::AiGenrate);
      net::MessageReader r(added);
      const std::string name = r.ReadString();
      if (m == &ann) riders.push_back(name);
    }
  }
  WithRoom(*ann, R::StartRace, room);
  for (Rider* m : {&ann, &bob, &cid}) ExpectNext(**m, R::StartRace);
  // Each client takes the fee from its own purse and reports it, as the server already did.
  ann->UpdateCash("ann", kStart + 4000 - 500);
  bob->UpdateCash("bob", kStart - 500);

  auto rider = [&](std::size_t i, float time) {
    return net::Rank{net::Rank::ComputerRiderId, riders[i], 11, time, "Ai", "notfb", time, net::Rank::FinishedWayPoint};
  };
  SendRank(*ann, room, OwnRank(ann, 90));
  EXPECT_FALSE(ListHeard({&ann, &bob, &cid}));
  // Ann pays herself first place before the race is settled: the claim waits. Bob forges a purse.
  ann->UpdateCash("ann", kStart + 4000 - 500 + 1250);
  bob->UpdateCash("bob", kForged);
  SendRank(*ann, room, rider(0, 92));
  EXPECT_FALSE(ListHeard({&ann, &bob, &cid}));
  SendRank(*cid, room, OwnRank(cid, 95));
  EXPECT_FALSE(ListHeard({&ann, &bob, &cid}));
  SendRank(*ann, room, rider(1, 100));
  EXPECT_FALSE(ListHeard({&ann, &bob, &cid}));
  SendRank(*bob, room, OwnRank(bob, 110));
  EXPECT_TRUE(ListHeard({&ann, &bob, &cid})) << "every rider is in: the race settles";
  // Cid claims its third place (15 % of a pot of 2500) once the race settled, and then forges.
  cid->UpdateCash("cid", kStart - 500 + 375);
  cid->UpdateCash("cid", kForged);

  EXPECT_EQ(PurseAtNextSignIn(ann), kStart + 4000 - 500 + 1250);
  // Bob's forged purse got what the server can explain without a race: his day's reward and the
  // hour's one video; the rest was refused. Cid's the same on top of its prize.
  EXPECT_EQ(PurseAtNextSignIn(bob), kStart - 500 + 2000 + 2000);
  EXPECT_EQ(PurseAtNextSignIn(cid), kStart - 500 + 375 + 2000 + 2000);
  EXPECT_TRUE(server_.LogContains("that the server cannot explain"));

  // A forged purse once the day's reward and the hour's video are spent is refused whole.
  bob->UpdateCash("bob", kForged);
  EXPECT_EQ(PurseAtNextSignIn(bob), kStart - 500 + 2000 + 2000);
}

TEST_F(PurseLedgerTest, APrizeClaimedBeforeItsRoomEndsIsCreditedAfterTheRiderLeft) {
  Rider ann = NewRider("ann"), bob = NewRider("bob");
  ann->UpdateCash("ann", kStart + 2000);  // today's reward, so that only the race explains a rise
  const std::uint16_t room = Room(ann, {&bob});
  WithRoom(*ann, R::StartRace, room);
  ExpectNext(*ann, R::StartRace);
  ExpectNext(*bob, R::StartRace);
  SendRank(*ann, room, OwnRank(ann, 90));
  EXPECT_FALSE(ListHeard({&ann, &bob}));
  ann->UpdateCash("ann", kStart + 2000 - 500 + 1250);
  // Both go before bob's result: nobody can rank any more, so the race settles with what is in,
  // after ann's connection is gone.
  ann->Send(LoginSubjects::LogoutUser);
  ExpectNext(*ann, LoginSubjects::LogoutSuccess);
  ann.client.reset();
  bob->Send(S::Leave);
  Until(*bob, S::LeaveSuccess);
  EXPECT_EQ(SignIn(ann), kStart + 2000 - 500 + 1250);
  bob->Send(LoginSubjects::LogoutUser);
  Until(*bob, LoginSubjects::LogoutSuccess);
  EXPECT_EQ(SignIn(bob), kStart - 500) << "a rider without a result pays its fee and gets no prize";
}

class NoRewardsTest : public PurseLedgerTest {
 protected:
  NoRewardsTest()
      : PurseLedgerTest(false, [](server::ServerSettings& s) {
          s.dailyReward = 0;  // only races explain a rise
          s.videoRewardsPerHour = 0;
        }) {}
};

// The time trial's final board puts those over the line first; a faster rider stopped by the
// clock is placed behind them and earns nothing, as on the client's board.
TEST_F(NoRewardsTest, ATimeTrialPaysOnlyThoseOverTheLineInTheBoardsOrder) {
  Rider ann = NewRider("ann"), bob = NewRider("bob");
  const std::uint16_t room = Room(ann, {&bob}, 1);
  WithRoom(*ann, R::StartRace, room);
  ExpectNext(*ann, R::StartRace);
  ExpectNext(*bob, R::StartRace);
  net::Rank stopped = OwnRank(ann, 80);
  stopped.WayPointCross = 300;
  SendRank(*ann, room, stopped);
  EXPECT_FALSE(ListHeard({&ann, &bob}));
  SendRank(*bob, room, OwnRank(bob, 130));
  EXPECT_TRUE(ListHeard({&ann, &bob}));
  ann->UpdateCash("ann", kStart - 500 + 625);  // second place, but not over the line
  bob->UpdateCash("bob", kStart - 500 + 1250);
  EXPECT_EQ(PurseAtNextSignIn(ann), kStart - 500);
  EXPECT_EQ(PurseAtNextSignIn(bob), kStart - 500 + 1250);
}

class RaceChecksTest : public PurseLedgerTest {
 protected:
  RaceChecksTest() : PurseLedgerTest(true) {}
};

TEST_F(RaceChecksTest, AResultBeforeAnyHorseCouldFinishAndASecondHitWithinTheGaugesCycleAreRefused) {
  Rider ann = NewRider("ann"), bob = NewRider("bob");
  const std::uint16_t room = Room(ann, {&bob});
  WithRoom(*ann, R::StartRace, room);
  ExpectNext(*ann, R::StartRace);
  ExpectNext(*bob, R::StartRace);

  // A plausible time, but reported moments after the start: no list follows.
  SendRank(*bob, room, OwnRank(bob, 82));
  net::MessageWriter hit;
  hit.WriteUInt16(room).WriteSingle(3.0f);
  ann->Send(R::SpeedFactor, hit);
  ExpectNext(*bob, R::SpeedFactor);  // the first hit is relayed (after the refused rank)
  ExpectNext(*ann, R::SpeedFactor);
  ann->Send(R::SpeedFactor, hit);  // within the gauge's cycle
  WithRoom(*ann, R::Jump, room);   // relayed: only the hit was refused
  ExpectNext(*bob, R::Jump);
  ExpectNext(*ann, R::Jump);
  EXPECT_FALSE(bob->Next(150ms));
  EXPECT_TRUE(server_.LogContains("before any horse could finish"));
  EXPECT_TRUE(server_.LogContains("its gauge cannot be free again yet"));
}

}  // namespace
