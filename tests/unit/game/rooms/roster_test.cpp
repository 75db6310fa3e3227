#include "game/rooms/player_info.hpp"

#include <gtest/gtest.h>

#include "engine/core/object_api.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/text.hpp"
#include "engine/ui/ui_driver.hpp"
#include "game/core/game_manager.hpp"
#include "game/rooms/player_listing.hpp"
#include "game/scenes/main_menu_scene.hpp"
#include "rooms_fixture.hpp"

namespace {

using game::GameManager;
using game::PlayerInfo;
using game::RoomManager;

std::shared_ptr<game::Player> Member(uint32_t id, const std::string& name, bool host = false) {
  auto p = std::make_shared<game::Player>();
  p->Id = id;
  p->Name = name;
  p->IsHost = host;
  return p;
}

std::vector<std::string> Labels() {
  std::vector<std::string> out;
  for (auto& row : PlayerInfo::_playerListings()) out.push_back(row ? row->_playerName->text : "<gone>");
  return out;
}

// The roster in the menu scene (index 3) and an empty race scene (index 4), its events written down.
class RosterTest : public roomstest::RoomsTest {
 protected:
  std::vector<std::string> events;
  std::vector<engine::Subscription> subs;

  void SetUp() override {
    menuScene = game::CreateRosterObject;
    Connect();
    Load(3);
    subs.push_back(PlayerInfo::onIsJoinFrnd().Subscribe([this] { events.push_back("joinFrnd"); }));
    subs.push_back(PlayerInfo::onIsLeaveFrnd().Subscribe(
        [this](const std::shared_ptr<game::Player>& p) { events.push_back("leaveFrnd " + p->Name); }));
    subs.push_back(PlayerInfo::onPlayerJoin().Subscribe([this] { events.push_back("playerJoin"); }));
    subs.push_back(PlayerInfo::onMasterChange().Subscribe(
        [this](uint32_t id) { events.push_back("masterChange " + std::to_string(id)); }));
  }

  // Row objects still in the world (copies of the template are named after their member).
  int RowObjects() {
    int n = 0;
    for (auto& o : world.objects())
      if (!o->destroyed() && !o->destroyPending() && o->name().rfind("PlayerListing ", 0) == 0) ++n;
    return n;
  }

  int RosterObjects() {
    int n = 0;
    for (auto& o : world.objects())
      if (!o->destroyed() && !o->destroyPending() && o->GetComponent<PlayerInfo>()) ++n;
    return n;
  }
};

TEST_F(RosterTest, JoinListsEveryMemberInOrderAndMarksTheHost) {
  RoomManager::onSuccessfulJoinRoom().Raise({Member(3, "Ann", true), Member(7, "Me"), Member(5, "Bo")});
  EXPECT_EQ(Labels(), (std::vector<std::string>{"Ann (Host)", "Me", "Bo"}));
  EXPECT_EQ(GameManager::Instance().MasterId, 3u);
  // The menu is up (not yet in the race): friends hear of each member, the race controller does not.
  EXPECT_EQ(events, (std::vector<std::string>{"joinFrnd", "joinFrnd", "joinFrnd"}));
}

// A hostile server's flood of members used to grow the roster without end (and rebuild it in
// quadratic time); it holds as many rows as a room holds riders, each in its own place.
TEST_F(RosterTest, TheRosterListsNoMoreMembersThanARoomHolds) {
  RoomManager::PlayerList many;
  for (uint32_t id = 1; id <= 8; ++id) many.push_back(Member(id, "R" + std::to_string(id)));
  RoomManager::onSuccessfulJoinRoom().Raise(many);
  for (uint32_t id = 100; id < 2100; ++id) RoomManager::onPlayerJoined().Raise(Member(id, "Flood"));
  EXPECT_EQ(Labels(), (std::vector<std::string>{"R1", "R2", "R3", "R4", "R5"}));
  EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "as many as a room holds; member 6 is not added"));
  world.RunFrame();
  EXPECT_EQ(RowObjects(), 5);
  auto& rows = PlayerInfo::_playerListings();
  for (size_t i = 1; i < rows.size(); ++i)
    EXPECT_EQ(rows[i - 1]->GetComponent<engine::RectTransform>()->anchoredPosition().y + PlayerInfo::kRowHeight,
              rows[i]->GetComponent<engine::RectTransform>()->anchoredPosition().y);
}

TEST_F(RosterTest, MemberJoiningTheRunningRaceRaisesPlayerJoin) {
  struct Case {
    bool inRoom;
    std::vector<std::string> events;
  } cases[] = {{false, {"joinFrnd"}}, {true, {"playerJoin", "joinFrnd"}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.inRoom ? "race running" : "menu up");
    events.clear();
    GameManager::Instance().InRoom = c.inRoom;
    RoomManager::onPlayerJoined().Raise(Member(9, "Cy"));
    EXPECT_EQ(events, c.events);
  }
}

TEST_F(RosterTest, HostLeavingHandsTheMarkToTheNewHost) {
  RoomManager::onSuccessfulJoinRoom().Raise({Member(3, "Ann", true), Member(7, "Me"), Member(5, "Bo")});
  events.clear();
  RoomManager::onPlayerLeft().Raise(3, 5);
  EXPECT_EQ(events, (std::vector<std::string>{"leaveFrnd Ann", "masterChange 5"}));
  EXPECT_EQ(Labels(), (std::vector<std::string>{"Me", "Bo (Host)"}));
  world.RunFrame();
  // The row's object went with it, and the rows that stay close up.
  EXPECT_EQ(RowObjects(), 2);
  auto& rows = PlayerInfo::_playerListings();
  EXPECT_EQ(rows[0]->GetComponent<engine::RectTransform>()->anchoredPosition().y + PlayerInfo::kRowHeight,
            rows[1]->GetComponent<engine::RectTransform>()->anchoredPosition().y);
}

// A notice for someone not listed removes nothing; the host check and the marking still run.
TEST_F(RosterTest, LeaveOfAnUnknownMember) {
  RoomManager::onSuccessfulJoinRoom().Raise({Member(3, "Ann", true), Member(7, "Me")});
  events.clear();
  RoomManager::onPlayerLeft().Raise(44, 7);
  EXPECT_EQ(events, std::vector<std::string>{});
  EXPECT_EQ(Labels(), (std::vector<std::string>{"Ann (Host)", "Me (Host)"}));

  GameManager::Instance().MasterId = 44;
  RoomManager::onPlayerLeft().Raise(44, 99);  // nobody carries the new host's id: no label changes
  EXPECT_EQ(events, std::vector<std::string>{"masterChange 99"});
  EXPECT_EQ(Labels(), (std::vector<std::string>{"Ann (Host)", "Me (Host)"}));
}

TEST_F(RosterTest, LeavingTheRoomEmptiesTheRoster) {
  RoomManager::onSuccessfulJoinRoom().Raise({Member(3, "Ann", true), Member(7, "Me")});
  RoomManager::onSuccessfulLeaveRoom().Raise();
  EXPECT_TRUE(PlayerInfo::_playerListings().empty());
  world.RunFrame();
  EXPECT_EQ(RowObjects(), 0);
}

// The roster is carried into the race scene; back in the menu a second roster component empties the
// list and removes itself, while the first keeps listening.
TEST_F(RosterTest, OneRosterAcrossSceneLoads) {
  RoomManager::onSuccessfulJoinRoom().Raise({Member(3, "Ann", true), Member(7, "Me")});
  Load(4);
  EXPECT_EQ(Labels(), (std::vector<std::string>{"Ann (Host)", "Me"}));
  EXPECT_EQ(RosterObjects(), 1);

  Load(3);
  EXPECT_EQ(RosterObjects(), 1);
  EXPECT_TRUE(PlayerInfo::_playerListings().empty());
  EXPECT_TRUE(PlayerInfo::created());
  events.clear();
  RoomManager::onPlayerJoined().Raise(Member(5, "Bo"));
  EXPECT_EQ(Labels(), std::vector<std::string>{"Bo"});  // one row: the copy added none
  EXPECT_EQ(events, std::vector<std::string>{"joinFrnd"});
}

// The copy removes itself at the end of the frame it woke in; a notice handled before that must not
// give the roster a second row.
TEST_F(RosterTest, CopyTakesNoPartBeforeItIsGone) {
  game::CreateRosterObject();
  RoomManager::onPlayerJoined().Raise(Member(5, "Bo"));
  EXPECT_EQ(Labels(), std::vector<std::string>{"Bo"});
  world.RunFrame();
  EXPECT_EQ(RosterObjects(), 1);
}

}  // namespace
