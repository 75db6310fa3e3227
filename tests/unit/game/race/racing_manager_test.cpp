/*
 * Checks both directions of the race protocol: how relayed messages turn into events, and what
 * bytes this device's requests carry. The fixture subscribes to the manager's static events and
 * records what they raise, so a test delivers a message and then inspects the records. Requests
 * are read back from the connection in the order they were made, which is why those tests connect
 * first. The last test raises the client's own message event instead of calling the handler, so it
 * depends on a component having subscribed.
 */
#include "game/race/racing_manager.hpp"

#include "engine/core/object_api.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "net/message_reader.hpp"
#include "net/racing_subjects.hpp"
#include "tests/unit/game/race/online_fixture.hpp"

namespace {

using game::RacingManager;
using game::Rank;
using racetest::kRoomId;
using S = net::RacingSubjects;
using test_support::Received;

// The numbers and strings set here all differ, so two fields swapped while writing or reading a
// rank would fail the equality checks.
Rank ComputerRider() {
  Rank r;
  r.Id = Rank::ComputerRiderId;
  r.Name = "Comet4821";
  r.RankNo = 11;
  r.TrackTimeSpend = 71.25f;
  r.DbId = "Ai";
  r.FbId = "notfb";
  r.DeltaTimeSpend = 12;
  r.WayPointCross = Rank::FinishedWayPoint;
  return r;
}

class RacingManagerTest : public racetest::OnlineRaceTest {
 protected:
  int starts = 0;
  std::vector<std::pair<std::string, int32_t>> riders;
  // Empty until a rank event arrives, which tells "no event" apart from "an event with an empty
  // list".
  std::optional<std::pair<std::vector<Rank>, bool>> list;
  // Declared last and so destroyed first, before the records that the callbacks write to through
  // this.
  std::vector<engine::Subscription> subs;

  void SetUp() override {
    OnlineRaceTest::SetUp();
    subs.push_back(RacingManager::onStartRace().Subscribe([this] { ++starts; }));
    subs.push_back(
        RacingManager::onAiReceive().Subscribe([this](const std::string& n, int32_t t) { riders.emplace_back(n, t); }));
    // Copies the ranks and replaces the previous list, so only the latest event is kept.
    subs.push_back(
        RacingManager::onRankReceive().Subscribe([this](const std::vector<Rank>& l, bool f) { list.emplace(l, f); }));
  }
};

TEST_F(RacingManagerTest, HandlerTable) {
  RacingManager::OnDataHandler(Received(S::StartRace));
  EXPECT_EQ(starts, 1);

  RacingManager::OnDataHandler(
      Received(S::AiGenrate, racetest::Payload([](auto& w) { w.WriteString("Blaze0042").WriteInt32(7); })));
  ASSERT_EQ(riders.size(), 1u);
  EXPECT_EQ(riders[0], std::make_pair(std::string("Blaze0042"), 7));

  // A single false byte is an empty, not final, list.
  RacingManager::OnDataHandler(Received(S::RankPlayer, {0}));
  ASSERT_TRUE(list);
  EXPECT_TRUE(list->first.empty());
  EXPECT_FALSE(list->second);

  Rank member = ComputerRider();
  member.Id = "7";
  member.Name = "alice";
  member.RankNo = 0;
  member.DbId = "db-7";
  // The final flag is followed by the ranks back to back with no count, so the end of the payload
  // is what ends the list.
  RacingManager::OnDataHandler(Received(S::RankPlayer, racetest::Payload([&](auto& w) {
                                          w.WriteBool(true);
                                          net::WriteRank(w, member);
                                          net::WriteRank(w, ComputerRider());
                                        })));
  ASSERT_EQ(list->first.size(), 2u);
  EXPECT_TRUE(list->second);
  EXPECT_EQ(list->first[0], member);
  EXPECT_EQ(list->first[1], ComputerRider());

  // The riders' movements, tags of other plug-ins and payloads cut short raise nothing.
  list.reset();
  // Shift - 1 and Shift + 256 lie just outside a block of 256 tags, and Shift + 255 is its last.
  // The payload {0} would be a valid empty list under RankPlayer, so only the tag keeps these
  // silent.
  for (uint16_t tag : {S::SpeedFactor, S::Jump, S::HitHurdle, S::myWaypointNo, uint16_t(S::Shift + 255),
                       uint16_t(S::Shift - 1), uint16_t(S::Shift + 256)})
    RacingManager::OnDataHandler(Received(tag, {0}));
  RacingManager::OnDataHandler(Received(S::AiGenrate, {0, 0, 0}));
  // The first rank is complete and the second breaks off after one string. The whole list is
  // dropped, not delivered with one entry.
  RacingManager::OnDataHandler(Received(S::RankPlayer, racetest::Payload([&](auto& w) {
                                          w.WriteBool(true);
                                          net::WriteRank(w, member);
                                          w.WriteString("cut");
                                        })));
  // Both counts still stand at 1 from the valid messages above, while the list was reset and must
  // stay empty.
  EXPECT_EQ(starts, 1);
  EXPECT_EQ(riders.size(), 1u);
  EXPECT_FALSE(list);
  EXPECT_TRUE(log.Contains("ended early"));
}

TEST_F(RacingManagerTest, RequestsStartWithTheRoomId) {
  Connect();
  RacingManager::OnAiGenerate();
  RacingManager::StartGame();
  RacingManager::OnRankSend(ComputerRider());
  RacingManager::ReqResult();
  const auto roomOnly = racetest::Payload([](auto& w) { w.WriteUInt16(kRoomId); });
  net::Message ai = NextRequest();
  EXPECT_EQ(ai.Tag(), S::AiGenrate);
  EXPECT_EQ(racetest::PayloadOf(ai), roomOnly);
  net::Message start = NextRequest();
  EXPECT_EQ(start.Tag(), S::StartRace);
  EXPECT_EQ(racetest::PayloadOf(start), roomOnly);
  net::Message rank = NextRequest();
  EXPECT_EQ(rank.Tag(), S::RankPlayer);
  net::MessageReader r(rank);
  EXPECT_EQ(r.ReadUInt16(), kRoomId);
  EXPECT_EQ(net::ReadRank(r), ComputerRider());
  // Nothing may follow the rank in the payload.
  EXPECT_EQ(r.Position(), r.Length());
  net::Message result = NextRequest();
  EXPECT_EQ(result.Tag(), S::ReqResult);
  EXPECT_EQ(racetest::PayloadOf(result), roomOnly);

  // After leaving the room a result request sends nothing.
  game::RoomManager::CurrentRoom().reset();
  RacingManager::ReqResult();
  EXPECT_TRUE(NothingSent());
}

TEST_F(RacingManagerTest, ListensOnlyOutsideTraining) {
  Connect();
  auto* client = game::GameControl::Client();
  // Goes through the client's event, so starts rises only if something is subscribed.
  auto deliver = [&] { client->MessageReceived.Raise(*client, Received(S::StartRace)); };

  game::GameManager::Instance().isTrainingMode = true;
  auto* offline = engine::GameObject::Create("RacingManager");
  offline->AddComponent<RacingManager>();
  deliver();
  EXPECT_EQ(starts, 0);
  engine::Destroy(offline);
  // Lets a frame pass after Destroy so the removal is done before the next delivery.
  world.RunFrame();

  game::GameManager::Instance().isTrainingMode = false;
  auto* online = engine::GameObject::Create("RacingManager");
  online->AddComponent<RacingManager>();
  auto* second = engine::GameObject::Create("RacingManager2");
  second->AddComponent<RacingManager>();
  deliver();
  EXPECT_EQ(starts, 1);  // one handler, however many components
  engine::Destroy(online);
  world.RunFrame();
  deliver();
  // Rises from 1 to 2: destroying the component added first must not end listening while another
  // remains.
  EXPECT_EQ(starts, 2);
  engine::Destroy(second);
  world.RunFrame();
  deliver();
  // Stays at 2, since the last component is gone and the subscription with it.
  EXPECT_EQ(starts, 2);
}

}  // namespace
