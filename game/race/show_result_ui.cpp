/*
 * Fills one row of the result board from a rank record and keeps its add-friend button current.
 * ShowPlResultInfo does the whole fill: it writes texts, picture and prize, decides whether a
 * friend request can be offered, and ends in CheckPosi for cup and stars. Children are looked up
 * by index at each use, and a missing one is skipped. Between Awake and OnDestroy the row hears of
 * new friendships, which CheckFriend matches against the id stored by the last fill.
 */
#include "game/race/show_result_ui.hpp"

#include <charconv>

#include "engine/audio/audio_source.hpp"
#include "engine/audio/sound_catalog.hpp"
#include "engine/core/game_object.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/text.hpp"
#include "game/core/game_manager.hpp"
#include "game/friends/accept_req_status.hpp"    // friends
#include "game/friends/friend_layout_group.hpp"  // friends
#include "game/friends/friend_request_send.hpp"  // friends
#include "game/login/get_fb_pic.hpp"
#include "game/race/race_money.hpp"

namespace game {

namespace {

constexpr size_t kComputerSuffix = 4;  // the server makes computer riders' names unique with four characters

// The whole text has to be a decimal number that fits 32 unsigned bits: "17" gives 17, while
// "17x", "-1" and an empty text give none.
std::optional<uint32_t> ConnectionId(const std::string& text) {
  uint32_t value = 0;
  auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || ec != std::errc() || ptr != text.data() + text.size()) return std::nullopt;
  return value;
}

std::string Trimmed(const std::string& s) {
  const auto b = s.find_first_not_of(" \t\r\n");
  if (b == std::string::npos) return {};
  return s.substr(b, s.find_last_not_of(" \t\r\n") - b + 1);
}

}  // namespace

engine::GameObject* ShowResultUi::ChildAt(int index) const {
  engine::Transform* t = index < transform().childCount() ? transform().GetChild(index) : nullptr;
  return t ? &t->gameObject() : nullptr;
}

void ShowResultUi::SetText(int child, const std::string& text) const {
  if (engine::GameObject* o = ChildAt(child))
    if (auto* t = o->GetComponent<engine::Text>()) t->text = text;
}

std::string ShowResultUi::ShownName(const net::Rank& rank) {
  // A name no longer than the suffix is shown whole rather than as nothing.
  if (rank.DbId == "Ai" && rank.Name.size() > kComputerSuffix)
    return rank.Name.substr(0, rank.Name.size() - kComputerSuffix);
  return rank.Name;
}

bool ShowResultUi::ShowPlResultInfo(const net::Rank& rankPlInfo, int rank, std::optional<int64_t> ownPrize,
                                    bool mayPlayWin) {
  GameManager& gm = GameManager::Instance();
  const bool timeTrial = gm.RoomMode == 1;
  id = rankPlInfo.DbId;
  SetText(Name, ShownName(rankPlInfo));
  SetText(Time, timeTrial ? ConvertInTime(rankPlInfo.DeltaTimeSpend) : std::string());
  if (engine::GameObject* stars = ChildAt(Stars)) stars->SetActive(!timeTrial);
  SetText(Position, std::to_string(rank));
  const bool finished = rankPlInfo.WayPointCross == net::Rank::FinishedWayPoint;
  // A time trial rider who did not finish goes in as place 0, so the prize is looked up at index
  // -1 instead of at the row's place.
  const int paidPlace = timeTrial && !finished ? 0 : rank;
  const bool mine = gm.MyPlayer && rankPlInfo.Id == std::to_string(gm.MyPlayer->Id);
  SetText(Prize, mine && ownPrize ? ConDecimal(*ownPrize) : CalculateCash(paidPlace));
  if (engine::GameObject* pic = ChildAt(Picture))
    if (auto* loader = pic->GetComponent<GetFbPic>()) loader->ShowPic(rankPlInfo.FbId);
  engine::GameObject* own = ChildAt(Own);
  engine::GameObject* friendBtn = ChildAt(Friend);
  // A row can be filled again for another rider, so the marker and the target of the previous fill
  // are cleared before the new ones are decided.
  if (own) own->SetActive(false);
  friendTarget.reset();
  if (Trimmed(rankPlInfo.Id) != net::Rank::ComputerRiderId) {
    const auto target = ConnectionId(Trimmed(rankPlInfo.Id));
    const bool offer = target && !isAlreadyFriend(rankPlInfo.DbId);
    if (offer) friendTarget = target;
    if (friendBtn) friendBtn->SetActive(offer);
    if (offer && friendBtn) OfferFriendRequest(*friendBtn, *target);  // friends
  } else if (friendBtn) {
    friendBtn->SetActive(false);
  }
  bool played = false;
  if (mine) {
    if (rank == 1 && mayPlayWin) {
      if (sound_script) sound_script->PlayOneShot(engine::SoundCatalog::Clip("fanfare"));
      played = true;
    }
    // This has to come after the friend branch above, since the player's own connection id parses
    // like any other and may just have been offered there.
    if (own) own->SetActive(true);
    if (friendBtn) friendBtn->SetActive(false);
    friendTarget.reset();
  }
  CheckPosi(rank);
  return played;
}

// Places 1 to 5 fill 6 - posi stars, so place 2 shows four filled and one empty. Places 1 to 3
// also get a cup from index posi - 1. Any other place returns early with the cup hidden and the
// star images unchanged.
void ShowResultUi::CheckPosi(int posi) {
  engine::GameObject* cup = ChildAt(Cup);
  if (cup) cup->SetActive(false);
  int filled = 0;
  switch (posi) {
    case 1: filled = 5; break;
    case 2: filled = 4; break;
    case 3: filled = 3; break;
    case 4: filled = 2; break;
    case 5: filled = 1; break;
    default: return;
  }
  if (posi <= 3 && cup) {
    cup->SetActive(true);
    if (auto* img = cup->GetComponent<engine::Image>()) {
      img->sprite = CupImges[posi - 1];
      img->color = CupTints[posi - 1];
    }
  }
  if (engine::GameObject* stars = ChildAt(Stars))
    for (int i = 0; i < stars->transform().childCount() && i < 5; ++i)
      if (auto* img = stars->transform().GetChild(i)->gameObject().GetComponent<engine::Image>())
        img->sprite = i < filled ? StarImg : EmptyStar;
}

// The event also reaches rows that show other riders, so the id decides whether this row drops its
// button.
void ShowResultUi::CheckFriend(const std::string& idget) {
  if (idget != id) return;
  if (engine::GameObject* friendBtn = ChildAt(Friend)) friendBtn->SetActive(false);
  friendTarget.reset();
}

bool ShowResultUi::isAlreadyFriend(const std::string& db_id) const {
  return FriendLayoutGroup::IsFriend(db_id);  // friends
}

// friends: the board's add-friend button asks the server for the rider shown.
void ShowResultUi::Awake() {
  nowFriend_ = AcceptReqStatus::onNowFriend().Subscribe([this](const std::string& idget) { CheckFriend(idget); });
}

// The subscribed callback holds this, so it has to be gone before the row is.
void ShowResultUi::OnDestroy() { nowFriend_.Unsubscribe(); }

void ShowResultUi::OfferFriendRequest(engine::GameObject& button, uint32_t playerId) {
  auto* sender = button.GetComponent<FriendRequestSend>();
  // The click listener is added only together with a new sender. Refilling the row then just
  // changes the id, and a click still sends one request.
  if (!sender) {
    sender = button.AddComponent<FriendRequestSend>();
    if (auto* b = button.GetComponent<engine::Button>())
      b->onClick.AddListener(sender, [sender] { sender->SendRequest(); });
  }
  sender->AssignId(playerId);
}

std::string ShowResultUi::ConvertInTime(float timer) { return RaceMoney::ConvertInTime(timer); }

std::string ShowResultUi::CalculateCash(int posi) {
  return ConDecimal(RaceMoney::Prize(GameManager::Instance().RacePrice, posi - 1));
}

std::string ShowResultUi::ConDecimal(int64_t Value) { return RaceMoney::ConDecimal(Value, RaceMoney::Suffix::Board); }

}  // namespace game
