/*
 * Keeps the friend rows of the current world in an online and an offline list and draws both as
 * one paged column. Events subscribed in Awake change the lists through AddListing and
 * RemoveListing, and SortListings then orders them, lays them out and informs other screens. A
 * sign-in empties the lists, waits and sends the query; the reply refills them and starts the
 * greeting. Pushed notifications take a separate path through JoinTableRequest, which picks a
 * popup by code. The lists and flags are shared world state, so only the panel that claimed them
 * in Awake resets them when it goes.
 */
#include "game/friends/friend_layout_group.hpp"

#include <algorithm>
#include <charconv>

#include "engine/animation/animator.hpp"
#include "engine/core/object_api.hpp"
#include "engine/core/world.hpp"
#include "engine/platform/log.hpp"
#include "engine/tween/tween.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/text.hpp"
#include "game/core/build_settings.hpp"
#include "game/core/game_manager.hpp"
#include "game/friends/accept_req_status.hpp"
#include "game/friends/friend_info.hpp"
#include "game/friends/friend_listing.hpp"
#include "game/friends/friend_manager.hpp"
#include "game/friends/friend_online.hpp"
#include "game/friends/friends_req.hpp"
#include "game/friends/game_friend_info.hpp"
#include "game/friends/join_req_intitialize.hpp"
#include "game/friends/os_wala_kaam.hpp"
#include "game/login/login_manager.hpp"
#include "game/menus/menu_ui_controller.hpp"
#include "game/rooms/room_manager.hpp"
#include "game/scenes/scene_list.hpp"

namespace game {

namespace {

// Held by the world rather than by the component, so the static accessors work while no panel
// exists. For the same reason nothing here resets itself when a panel goes; OnDestroy has to do
// it.
struct Statics {
  FriendLayoutGroup::Listings online, offline;
  engine::Event<const std::vector<FriendProperties>&> AddFbFrndDb;
  engine::Event<> ActiveFrndStatus;
  bool created = false;
  bool isfriendUiOn = false;
  bool greeted = false;  // the friends heard of this sign-in already
  engine::Ref<FriendLayoutGroup> instance;
};

Statics& State() { return engine::World::Current().Static<Statics>(); }

// Skips refs whose row is already gone and returns null when no live row has the id. The pointer
// is borrowed: it must not be used once the row has been removed.
FriendListing* Find(const FriendLayoutGroup::Listings& list, const std::string& id) {
  for (const auto& row : list)
    if (row && row->id == id) return row.get();
  return nullptr;
}

void DestroyRows(FriendLayoutGroup::Listings& list) {
  // Each object is destroyed before its ref is dropped, since clearing the list alone would leave
  // the rows standing in the scene.
  for (auto& row : list)
    if (row) engine::Destroy(&row->gameObject());
  list.clear();
}

}  // namespace

FriendLayoutGroup::Listings& FriendLayoutGroup::_onlineFriends() { return State().online; }
FriendLayoutGroup::Listings& FriendLayoutGroup::_offlineFriends() { return State().offline; }
engine::Event<const std::vector<FriendProperties>&>& FriendLayoutGroup::AddFbFrndDb() { return State().AddFbFrndDb; }
engine::Event<>& FriendLayoutGroup::ActiveFrndStatus() { return State().ActiveFrndStatus; }
bool& FriendLayoutGroup::created() { return State().created; }
bool& FriendLayoutGroup::isfriendUiOn() { return State().isfriendUiOn; }
engine::Ref<FriendLayoutGroup>& FriendLayoutGroup::Instance() { return State().instance; }

bool FriendLayoutGroup::IsFriend(const std::string& accountId) {
  return Find(State().online, accountId) || Find(State().offline, accountId);
}

void FriendLayoutGroup::Awake() {
  identity_.reserve(256);
  Statics& s = State();
  // A second panel removes itself before it subscribes to anything. Its persistent_ stays false,
  // which keeps its Start from sending a query and its OnDestroy from wiping the first panel's
  // lists.
  if (s.created) {
    engine::Destroy(&gameObject());
    return;
  }
  engine::DontDestroyOnLoad(&gameObject());
  s.created = true;
  s.instance = this;
  persistent_ = true;
  // The handlers capture this, so the subscriptions are kept in subs_ and must end no later than
  // the panel does.
  subs_.push_back(MenuUiController::OnShowFrndObj().Subscribe([this] { OnFriendObj(); }));
  subs_.push_back(FriendManager::onFriendLogin().Subscribe([this](const std::string& f) { FriendLogin(f); }));
  subs_.push_back(FriendManager::onFriendLogout().Subscribe([this](const std::string& f) { FriendLogout(f); }));
  subs_.push_back(FriendManager::onSuccessfulGetAllFriends().Subscribe(
      [this](const std::vector<std::string>& on, const std::vector<std::string>& off) { FriendListUpdate(on, off); }));
  subs_.push_back(FriendManager::onSuccessfulAcceptRequest().Subscribe(
      [this](const std::string& f, bool online) { RequestAccepted(f, online); }));
  subs_.push_back(FriendManager::onNewFriendRequest().Subscribe([this](const std::string& f) { NewFriendRequest(f); }));
  subs_.push_back(osWalaKaam::onFbFriendReceiveOpen().Subscribe(
      [this](const std::string& msg, const std::string& code, const std::string& info) {
        JoinTableRequest(msg, code, info);
      }));
  // Each sign-in starts from an empty panel and greets the friends once more.
  subs_.push_back(LoginManager::onSuccessfulLogin().Subscribe([this] {
    State().greeted = false;
    StartClearFriend();
    // Ends a query still waiting from Start and a greeting left from an earlier sign-in, so one
    // sign-in leads to one query. It has to come before StartCoroutine, or it would stop the new
    // query too.
    StopAllCoroutines();
    StartCoroutine(AskForFriends());
  }));
}

void FriendLayoutGroup::Start() {
  if (!persistent_) return;
  StartCoroutine(AskForFriends());
}

void FriendLayoutGroup::Update() {
  const GameManager& gm = GameManager::Instance();
  const bool raceScene = engine::World::Current().scenes().activeIndex() == SceneIndex::Race;
  // The race itself is not played behind the panel.
  if (raceScene && gm.isStartGame && State().isfriendUiOn) OffFriendObj();
  if (!inviteOpener) return;
  // The opener shows only in the race scene, inside a room, before the start, with the panel
  // closed and at least one friend online to invite.
  const bool waiting = raceScene && RoomManager::CurrentRoom() && gm.InRoom && !gm.isStartGame;
  const bool show = waiting && !State().isfriendUiOn && !State().online.empty();
  // Update runs every frame, so the object is touched only when its state has to change.
  if (inviteOpener->activeSelf() != show) inviteOpener->SetActive(show);
}

void FriendLayoutGroup::OnDestroy() {
  // Goes first, and for a rejected panel too, so that no event reaches a panel whose rows are
  // being destroyed.
  subs_.clear();
  engine::LogInfo("Friend destroy");
  if (!persistent_) return;
  // The panel goes when the player signs out: the next account starts with empty lists.
  Statics& s = State();
  DestroyRows(s.online);
  DestroyRows(s.offline);
  s.created = false;
  s.isfriendUiOn = false;
  s.greeted = false;
  s.instance = nullptr;
}

engine::Routine FriendLayoutGroup::AskForFriends() {
  StartClearFriend();
  if (FriendOnlineNoti) {
    FriendOnlineNoti->SetActive(true);
    // Puts the notice back to the value OnlineNotice ends with, in case a sign-in stopped that
    // routine while the value was 1.
    if (auto* animator = FriendOnlineNoti->GetComponent<engine::Animator>()) animator->SetInteger("online", 0);
  }
  co_await engine::Wait(kAskDelay);
  // Asked before a sign-in, the server would answer "not signed in", which means back to sign-in.
  if (!LoginManager::IsLoggedIn()) co_return;
  FriendInfo::MyLoginType(identity_);
  // Nothing waits for the answer here; it arrives as onSuccessfulGetAllFriends and is handled in
  // FriendListUpdate.
  FriendManager::GetOnlineFriends(identity_);
}

void FriendLayoutGroup::StartClearFriend() {
  Statics& s = State();
  DestroyRows(s.online);
  DestroyRows(s.offline);
  // Run on empty lists, this resets the paging to the top, shows the empty text and tells the
  // other screens that the friends are gone.
  SortListings();
}

// Replaces both lists as a whole. The offline names are added last and AddListing keeps an id in
// one list only, so a friend sent in both ends up offline.
void FriendLayoutGroup::FriendListUpdate(const std::vector<std::string>& onlineFriends,
                                         const std::vector<std::string>& offlineFriends) {
  Statics& s = State();
  DestroyRows(s.online);
  DestroyRows(s.offline);
  for (const auto& f : onlineFriends) AddListing(f, s.online, true);
  for (const auto& f : offlineFriends) AddListing(f, s.offline, false);
  SortListings();
  // An empty reply leaves greeted false, so the first list that yields a row still triggers the
  // greeting. The flag is set before the wait, so a second list within those seconds starts no
  // second greeting.
  if (!s.greeted && !(s.online.empty() && s.offline.empty())) {
    s.greeted = true;
    StartCoroutine(Greet());
  }
}

engine::Routine FriendLayoutGroup::Greet() {
  co_await engine::Wait(kGreetDelay);
  // Every friend hears of it, online or not: a friend may be signed in but not yet listed online.
  for (auto* list : {&State().online, &State().offline}) {
    // Works on a copy because a subscriber to the greeting event could change the list during the
    // loop. Rows destroyed meanwhile are skipped by the null check.
    const Listings rows = *list;
    for (const auto& row : rows)
      if (row) row->TellOtherFrnd_meOnline();
  }
}

// Appends one row without sorting, so callers finish with SortListings. Any row with the same id
// is removed from both lists first, which keeps ids unique and makes a move between the lists the
// same as an add.
void FriendLayoutGroup::AddListing(const std::string& info, Listings& list, bool online) {
  auto parsed = FriendInfo::Parse(info);
  if (!parsed) {
    engine::LogError("a friend with unreadable friend information is not listed: \"" + info + "\"");
    return;
  }
  Statics& s = State();
  // Removal comes before the limit check so that a full panel can still move a friend: with 500
  // rows, taking out the old one leaves 499 and the new one fits.
  RemoveListing(parsed->Id, s.online);
  RemoveListing(parsed->Id, s.offline);
  if (s.online.size() + s.offline.size() >= kMaxFriends) {
    engine::LogWarning("the friend panel holds " + std::to_string(kMaxFriends) + " friends already; " + parsed->Name +
                       " is not listed");
    return;
  }
  if (!rowTemplate || !ParentListObj) {
    engine::LogError("the friend panel has no row template or list; " + parsed->Name + " is not listed");
    return;
  }
  engine::GameObject* row = engine::Instantiate(*rowTemplate, &ParentListObj->transform());
  row->SetName("FriendListing " + parsed->Id);
  row->SetActive(true);
  auto* listing = row->GetComponent<FriendListing>();
  // A template without a FriendListing gives a copy that no list could track, so the copy is
  // destroyed at once.
  if (!listing) {
    engine::Destroy(row);
    return;
  }
  listing->Initialize(*parsed, online);
  list.emplace_back(listing);
}

// Removes the first match only, which is enough because AddListing never lets an id in twice. An
// unknown id changes nothing.
void FriendLayoutGroup::RemoveListing(const std::string& friendId, Listings& list) {
  auto it = std::find_if(list.begin(), list.end(),
                         [&](const engine::Ref<FriendListing>& r) { return r && r->id == friendId; });
  if (it == list.end()) return;
  engine::Destroy(&(*it)->gameObject());
  list.erase(it);
}

// The closing step of every change to the lists. Other screens are told last, when they can read
// lists that are already ordered and free of dead rows.
void FriendLayoutGroup::SortListings() {
  Statics& s = State();
  // Reads both refs unchecked, so dead ones must be erased before the sort. "Zoe" comes before
  // "adam", and rows with equal names may land in either order.
  auto byName = [](const engine::Ref<FriendListing>& a, const engine::Ref<FriendListing>& b) {
    return a->FriendName < b->FriendName;  // character codes: capitals before small letters
  };
  for (auto* list : {&s.online, &s.offline}) {
    std::erase_if(*list, [](const engine::Ref<FriendListing>& r) { return !r; });
    std::sort(list->begin(), list->end(), byName);
  }
  LayOut();
  GameFriendInfo::UpdateInviteButtons();
  if (s.ActiveFrndStatus.HasSubscribers()) s.ActiveFrndStatus.Raise();
}

void FriendLayoutGroup::LayOut() {
  Statics& s = State();
  const int total = static_cast<int>(s.online.size() + s.offline.size());
  // Keeps the page inside the list after it shrank or was paged too far. With 20 friends the first
  // row is at most 12; with 8 or fewer it is 0.
  firstRow_ = std::clamp(firstRow_, 0, std::max(0, total - kVisibleRows));
  engine::Vector2 base;
  // The template's own position marks the first visible slot; without a template or its rect the
  // offsets start from a default Vector2.
  if (rowTemplate)
    if (auto* rect = rowTemplate->GetComponent<engine::RectTransform>()) base = rect->anchoredPosition();
  int index = 0;
  for (auto* list : {&s.online, &s.offline})
    for (auto& row : *list) {
      // The index runs on across both lists, which is what joins them into one column. With
      // firstRow_ at 8, the row with index 10 gets slot 2 and an offset of 120; slots below 0 or
      // above 7 are hidden.
      const int shown = index++ - firstRow_;
      const bool visible = shown >= 0 && shown < kVisibleRows;
      row->gameObject().SetActive(visible);
      // The index has already been advanced here, so the first row gets sibling index 1 rather
      // than 0.
      row->transform().SetSiblingIndex(index);
      if (auto* rect = row->GetComponent<engine::RectTransform>())
        rect->SetAnchoredPosition({base.x, base.y + kRowHeight * static_cast<float>(shown)});
    }
  if (emptyText) emptyText->gameObject().SetActive(total == 0);
  if (pageUp) pageUp->SetActive(firstRow_ > 0);
  if (pageDown) pageDown->SetActive(firstRow_ + kVisibleRows < total);
}

// Moves by whole pages, backwards for a negative delta, and leaves the limits to LayOut. With 20
// friends, two steps forward go from 0 to 8 and then to 12, as 16 is clamped; one step back gives
// 4.
void FriendLayoutGroup::Page(int delta) {
  firstRow_ += delta * kVisibleRows;
  LayOut();
}

void FriendLayoutGroup::FriendLogin(const std::string& friendinf) {
  auto parsed = FriendInfo::Parse(friendinf);
  // Only a friend listed as offline is moved. An unknown id, or one already online, adds no row.
  if (parsed && Find(State().offline, parsed->Id)) AddListing(friendinf, State().online, true);
  SortListings();
}

// Receives a bare id, not a full friend string, so the string is rebuilt from the row. Join copies
// the fields before AddListing runs, which matters because AddListing destroys that very row.
void FriendLayoutGroup::FriendLogout(const std::string& friendinfo) {
  Statics& s = State();
  if (FriendListing* row = Find(s.online, friendinfo))
    AddListing(FriendInfo::Join({row->id, row->FriendName, row->type}), s.offline, false);
  SortListings();
}

void FriendLayoutGroup::RequestAccepted(const std::string& friend_info, bool online) {
  auto parsed = FriendInfo::Parse(friend_info);
  if (!parsed) {
    engine::LogWarning("a new friendship with unreadable friend information: \"" + friend_info + "\"");
    return;
  }
  if (reqStatusScript) reqStatusScript->ShowAcceptStatus({parsed->Id, parsed->Name, parsed->Type});
  // Unlike FriendLogin, this accepts an id found in neither list, since the friendship is new.
  AddListing(friend_info, online ? State().online : State().offline, online);
  SortListings();
}

void FriendLayoutGroup::NewFriendRequest(const std::string& friend_info) {
  if (!FrndReqReceiveObj) return;
  auto* popup = FrndReqReceiveObj->GetComponent<FriendsReq>();
  if (popup && popup->CheckInfo(friend_info)) popup->OnChat();
}

void FriendLayoutGroup::OnFriendObj() {
  Statics& s = State();
  // A repeated open must not start the slide again. Child 0 is the part that moves and is switched
  // on and off; the panel's own object stays active, so its routines keep running.
  if (s.isfriendUiOn) return;
  s.isfriendUiOn = true;
  if (transform().childCount() == 0 || !ShowPosiObj) return;
  engine::GameObject& slide = transform().GetChild(0)->gameObject();
  slide.SetActive(true);
  engine::Tween::MoveTo(&slide, ShowPosiObj->transform().position(), 0.5f);
}

void FriendLayoutGroup::OffFriendObj() {
  State().isfriendUiOn = false;
  if (transform().childCount() == 0 || !HidePosiObj) return;
  engine::GameObject& slide = transform().GetChild(0)->gameObject();
  engine::TweenArgs args;
  args.position = HidePosiObj->transform().position();
  args.time = 0.5f;
  // Out of sight the panel takes no keys or clicks.
  args.onCompleteAction = [panel = engine::Ref<engine::GameObject>(&slide)] {
    // The flag falls when closing begins, but the slide is hidden only half a second later. If the
    // player reopens the panel in between, the flag is true again and this late call must not hide
    // it.
    if (panel && !State().isfriendUiOn) panel->SetActive(false);
  };
  engine::Tween::MoveTo(&slide, args);
}

void FriendLayoutGroup::TogglePanel() {
  if (State().isfriendUiOn) OffFriendObj();
  else OnFriendObj();
}

void FriendLayoutGroup::JoinTableRequest(const std::string& msg, const std::string& code, const std::string& JoinInfo) {
  int value = 0;
  auto [ptr, ec] = std::from_chars(code.data(), code.data() + code.size(), value);
  // The whole text has to be a number: "4" passes, while "4x", " 4", an empty text and a value too
  // large for int are refused.
  if (code.empty() || ec != std::errc() || ptr != code.data() + code.size()) {
    engine::LogWarning("a notification with the code \"" + code + "\" is ignored: the code is no number");
    return;
  }
  switch (value) {
    case 1: {
      // The invitation is read before anything shows, so a bad one leaves the popup as it was.
      auto invitation = FriendInfo::ParseInvitation(JoinInfo);
      if (!invitation) {
        engine::LogWarning("an invitation with unreadable join information is ignored: \"" + JoinInfo + "\"");
        return;
      }
      if (!TableReqObj) return;
      TableReqObj->SetActive(true);
      if (auto* popup = TableReqObj->GetComponent<JoinReqIntitialize>())
        popup->Initilazie(invitation->name, invitation->roomId, invitation->fbId, invitation->roomCash);
      // A newer invitation restarts the timer. If one comes at second 0 and another at second 3,
      // the popup closes at second 7; the first timer would have closed it at second 4.
      StopCoroutine(invitationClose_);
      invitationClose_ = StartCoroutine(CloseInvitation());
      break;
    }
    case 2:
    case 3: DailyMsg(value, msg); break;
    case 4: {
      engine::LogInfo("friend online notice: " + msg + " " + code + " " + JoinInfo);
      if (!FriendOnlineNoti) return;
      auto* notice = FriendOnlineNoti->GetComponent<FriendOnline>();
      FriendOnlineNoti->SetActive(true);
      if (!notice || !notice->CheckInfo(JoinInfo)) return;
      // Without this, the waits of an earlier notice would switch the animator in the middle of
      // the new one.
      StopCoroutine(notice_);
      notice_ = StartCoroutine(OnlineNotice());
      break;
    }
    default: break;
  }
}

engine::Routine FriendLayoutGroup::CloseInvitation() {
  co_await engine::Wait(kInvitationShown);
  if (TableReqObj) TableReqObj->SetActive(false);
}

// The animator value is 1 from second 3 to second 7 after the start and then returns to 0.
engine::Routine FriendLayoutGroup::OnlineNotice() {
  auto* animator = FriendOnlineNoti ? FriendOnlineNoti->GetComponent<engine::Animator>() : nullptr;
  co_await engine::Wait(3);
  if (animator) animator->SetInteger("online", 1);
  co_await engine::Wait(4);
  if (animator) animator->SetInteger("online", 0);
}

void FriendLayoutGroup::DailyMsg(int Code, const std::string& msg) {
  if (Code == 2 && DailyCashObj) DailyCashObj->SetActive(true);
  if (Code == 3 && EventMsgObj) {
    EventMsgObj->SetActive(true);
    engine::Transform& root = EventMsgObj->transform();
    // The message goes to the second child of the first child; both counts are checked before the
    // lookups, and a different layout leaves the text unchanged.
    if (root.childCount() > 0 && root.GetChild(0)->childCount() > 1)
      if (auto* text = root.GetChild(0)->GetChild(1)->gameObject().GetComponent<engine::Text>()) text->text = msg;
  }
}

// Sends at most two test entries, each using its text as both id and name, and then the default
// friend: three configured entries still make a list of three. FriendManager subscribes to this
// event and passes the list to AddFbFriend.
void FriendLayoutGroup::AddFriendChk() {
  const BuildSettings& b = BuildSettings::Current();
  std::vector<FriendProperties> entries;
  for (size_t i = 0; i < b.friendTestEntries.size() && i < 2; ++i)
    entries.push_back({b.friendTestEntries[i], b.friendTestEntries[i], "notfb"});
  entries.push_back({b.defaultFriendFbId, b.defaultFriendName, "FbLogin"});
  auto& event = State().AddFbFrndDb;
  if (event.HasSubscribers()) event.Raise(entries);
}

}  // namespace game
