#include "game/race/race_money.hpp"

#include <gtest/gtest.h>

#include "engine/ui/button.hpp"
#include "game/friends/accept_req_status.hpp"
#include "game/friends/friend_request_send.hpp"
#include "net/friend_subjects.hpp"
#include "net/message_reader.hpp"

#include <cstdint>
#include <limits>
#include <string>

#include "engine/ui/image.hpp"
#include "game/race/race_info.hpp"
#include "game/race/racing_manager.hpp"
#include "game/race/show_result_ui.hpp"
#include "game/race/ui_controller.hpp"
#include "net/login_subjects.hpp"
#include "tests/unit/game/race/race_hud_fixture.hpp"

namespace {

using game::RaceMoney;

TEST(RaceMoney, AmountTexts) {
  struct Case {
    int64_t value;
    const char* board;
    const char* pot;
  };
  const Case cases[] = {
      {0, "0", "0"},
      {-250, "-250", "-250"},
      {99999, "99999", "99999"},
      {100000, "1.00 Lac", "1.00 Lac $"},
      {250000, "2.50 Lac", "2.50 Lac $"},
      {149999, "1.50 Lac", "1.50 Lac $"},  // hundredths rounded half away from zero
      {1000000, "10.00 Lac", "10.00 Lac $"},
      {9999999, "100.00 Lac", "100.00 Lac $"},
      {10000000, "1.00 Cr", "1.00 Cr $"},
      {1234567890, "1.23 Bn", "1.23 Bn $"},
      {std::numeric_limits<int64_t>::max(), "9223372036.85 Bn", "9223372036.85 Bn $"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RaceMoney::ConDecimal(c.value), c.board) << c.value;
    EXPECT_EQ(RaceMoney::ConDecimal(c.value, RaceMoney::Suffix::Pot), c.pot) << c.value;
  }
}

TEST(RaceMoney, TimeTexts) {
  struct Case {
    float seconds;
    const char* text;
  };
  // 59.6 s would read "00 : 60" with the seconds rounded on their own; it is a whole minute.
  const Case cases[] = {{0, "00 : 00"},    {75.4f, "01 : 15"}, {59.6f, "01 : 00"}, {140, "02 : 20"},
                        {2.5f, "00 : 02"}, {3.5f, "00 : 04"},  {-3, "00 : 00"},    {600, "10 : 00"}};
  for (const Case& c : cases) EXPECT_EQ(RaceMoney::ConvertInTime(c.seconds), c.text) << c.seconds;
}

TEST(RaceMoney, PrizesAndFees) {
  struct Case {
    int64_t pot;
    int64_t prizes[5];
  };
  for (const Case& c : {Case{5000, {2500, 1250, 750, 500, 0}}, Case{500000, {250000, 125000, 75000, 50000, 0}},
                        Case{1000, {500, 250, 150, 100, 0}}, Case{5, {2, 1, 1, 0, 0}}}) {  // 2.5 and 0.5 to even
    for (int place = 0; place < 5; ++place) EXPECT_EQ(RaceMoney::Prize(c.pot, place), c.prizes[place]) << c.pot;
  }
  EXPECT_EQ(RaceMoney::Prize(5000, -1), 0);

  struct Fee {
    const char* name;
    int64_t fee;
  };
  for (const Fee& f :
       {Fee{"1000", 1000}, Fee{"100000", 100000}, Fee{"Friday race", RaceMoney::kLowestFee},
        Fee{"", RaceMoney::kLowestFee}, Fee{"12abc", RaceMoney::kLowestFee}, Fee{"-500", RaceMoney::kLowestFee},
        Fee{"0", RaceMoney::kLowestFee}, Fee{"99999999999999999999", RaceMoney::kLowestFee},
        Fee{"3000000000000000000", RaceMoney::kLowestFee}})
    EXPECT_EQ(RaceMoney::EntryFee(f.name), f.fee) << f.name;
}

class RaceInfoTest : public racetest::RaceHudTest {};

// The pot is five fees whatever the field; the purse never drops below 0; a room that is not
// named after a fee is priced as the lowest tier and still starts.
TEST_F(RaceInfoTest, PotAndFee) {
  struct Case {
    const char* room;
    int64_t purse;
    int64_t pot;
    int64_t after;
    const char* potText;
    const char* winnerText;
  };
  const Case cases[] = {{"1000", 10000, 5000, 9000, "5000", "2500"},
                        {"100000", 300000, 500000, 200000, "5.00 Lac $", "2.50 Lac"},
                        {"500", 300, 2500, 0, "2500", "1250"},
                        {"Friday race", 1000, 1000, 800, "1000", "500"}};
  Member(racetest::kMyId, 0);
  Scene();
  auto* info = logic->GetComponent<game::RaceInfo>();
  auto& gm = game::GameManager::Instance();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.room);
    game::RoomManager::CurrentRoom()->Name = c.room;
    gm.Mycash = c.purse;
    info->CashForRound();
    EXPECT_EQ(gm.RacePrice, c.pot);
    EXPECT_EQ(gm.Mycash, c.after);
    EXPECT_EQ(ui->CashGamePlay->transform().GetChild(0)->gameObject().GetComponent<engine::Text>()->text, c.potText);
    EXPECT_EQ(game::ShowResultUi::CalculateCash(1), c.winnerText);
  }
}

// The add-friend button asks the server for the rider the row shows, once within ten seconds; a
// rider who became a friend meanwhile loses the button.
TEST_F(RaceInfoTest, AddFriendAsksTheRiderShownOnceWithinTenSeconds) {
  Connect();
  Member(racetest::kMyId, 0);
  Scene();
  ui->ResultObj->SetActive(true);
  Row(0)->SetActive(true);
  auto* row = Row(0)->GetComponent<game::ShowResultUi>();
  row->ShowPlResultInfo(R("12", "bob", 50), 2);
  auto& friendBtn = Row(0)->transform().GetChild(game::ShowResultUi::Friend)->gameObject();
  auto* button = friendBtn.GetComponent<engine::Button>();
  auto friendRequests = [&] {
    int n = 0;
    while (auto m = server.WaitForMessage(std::chrono::milliseconds(200)))
      if (m->Tag() == net::FriendSubjects::FriendRequest) {
        EXPECT_EQ(m->GetReader().ReadUInt32(), 12u);
        ++n;
      }
    return n;
  };
  button->onClick.Invoke();
  button->onClick.Invoke();
  EXPECT_EQ(friendRequests(), 1);
  EXPECT_FALSE(button->interactable);
  world.RunFor(game::FriendRequestSend::kPause + 0.1);
  EXPECT_TRUE(button->interactable);
  game::AcceptReqStatus::onNowFriend().Raise(row->id);
  EXPECT_FALSE(friendBtn.activeSelf());
}

// One row of the board: the name as shown, cup and stars by place, the own row, the add-friend
// button for other members only.
TEST_F(RaceInfoTest, ResultRows) {
  Member(racetest::kMyId, 0);
  Scene();
  auto& gm = game::GameManager::Instance();
  gm.RacePrice = 5000;
  auto* row = Row(0)->GetComponent<game::ShowResultUi>();
  using C = game::ShowResultUi;
  auto filledStars = [&] {
    int n = 0;
    auto& stars = Row(0)->transform().GetChild(C::Stars)->gameObject().transform();
    for (int i = 0; i < stars.childCount(); ++i)
      n += stars.GetChild(i)->gameObject().GetComponent<engine::Image>()->sprite == row->StarImg;
    return n;
  };

  EXPECT_EQ(game::ShowResultUi::CalculateCash(0), "0");
  EXPECT_FALSE(row->ShowPlResultInfo(R("0AI00", "Thunder123", 50), 3));
  EXPECT_EQ(RowText(0, C::Name), "Thunde");
  EXPECT_EQ(RowText(0, C::Position), "3");
  EXPECT_EQ(RowText(0, C::Prize), "750");
  EXPECT_TRUE(RowChildShown(0, C::Cup));
  EXPECT_EQ(Row(0)->transform().GetChild(C::Cup)->gameObject().GetComponent<engine::Image>()->color, row->CupTints[2]);
  EXPECT_EQ(filledStars(), 3);
  EXPECT_FALSE(RowChildShown(0, C::Friend));
  EXPECT_FALSE(row->ShowPlResultInfo(R("0AI00", "Ace", 50), 4));  // a name shorter than the suffix stays whole
  EXPECT_EQ(RowText(0, C::Name), "Ace");
  EXPECT_FALSE(RowChildShown(0, C::Cup));
  EXPECT_EQ(filledStars(), 2);

  row->ShowPlResultInfo(R("12", "bob", 50), 5);
  EXPECT_TRUE(RowChildShown(0, C::Friend));
  EXPECT_EQ(row->friendTarget, 12u);
  EXPECT_FALSE(RowChildShown(0, C::Own));
  row->CheckFriend("db12");  // the request was accepted
  EXPECT_FALSE(RowChildShown(0, C::Friend));

  EXPECT_TRUE(row->ShowPlResultInfo(R("7", "me", 50), 1, int64_t{2500}));
  EXPECT_TRUE(RowChildShown(0, C::Own));
  EXPECT_FALSE(RowChildShown(0, C::Friend));
  EXPECT_EQ(filledStars(), 5);
  EXPECT_FALSE(row->ShowPlResultInfo(R("7", "me", 50), 1, int64_t{2500}, false));  // the fanfare played already

  // The board hands the fanfare out once however many lists place this client first.
  gm.FinishLap = true;
  game::RacingManager::onRankReceive().Raise({R("7", "me", 40)}, false);
  EXPECT_TRUE(ui->winSoundPlayed());
}

}  // namespace
