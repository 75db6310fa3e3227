/*
 * Builds the whole friend interface in code: the sliding list, the popups, the notices and the
 * buttons that open them. BuildFriendPanel makes one root object, puts the friend components on
 * it, and passes the FriendLayoutGroup to the builder functions, which create child objects and
 * store pointers to them in its fields. Later behaviour runs through those fields and the click
 * and back-key listeners attached here. Offsets run right and down from the anchor, and moving
 * parts start beyond a screen edge, with separate marker objects for their shown and hidden
 * places.
 */
#include "game/friends/friend_panel.hpp"

#include <functional>
#include <memory>
#include <string>

#include "engine/animation/animator.hpp"
#include "engine/core/game_object.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/text.hpp"
#include "game/friends/accept_req_status.hpp"
#include "game/friends/friend_layout_group.hpp"
#include "game/friends/friend_listing.hpp"
#include "game/friends/friend_manager.hpp"
#include "game/friends/friend_online.hpp"
#include "game/friends/friend_status_text.hpp"
#include "game/friends/friends_req.hpp"
#include "game/friends/game_friend_info.hpp"
#include "game/friends/join_req_intitialize.hpp"
#include "game/friends/os_wala_kaam.hpp"
#include "game/login/get_fb_pic.hpp"
#include "game/scenes/scene_layout.hpp"
#include "game/screens/back_key.hpp"

namespace game {

namespace {

using engine::Color;
using engine::GameObject;
using engine::TextAnchor;
using engine::Vector2;
using layout::AddPanel;
using layout::AddText;
using layout::Placed;
using layout::Stretched;

constexpr Color kPanel = Color::FromBytes(12, 40, 22);
constexpr Color kRow = Color::FromBytes(30, 78, 46);
constexpr Color kButton = Color::FromBytes(240, 190, 60);
constexpr Color kButtonText = Color::FromBytes(40, 28, 8);
constexpr Color kLight = Color::FromBytes(240, 230, 200);
constexpr Color kGold = Color::FromBytes(245, 197, 40);
constexpr Color kOnline = Color::FromBytes(120, 230, 120);
constexpr Color kOffline = Color::FromBytes(200, 205, 200);
// The fourth byte is alpha: 170 of 255 is about two thirds opaque, so the screen beneath still
// shows through.
constexpr Color kDim = Color::FromBytes(0, 0, 0, 170);

// Creates a button whose caption is a child named "Text"; BuildFriendsButton finds the caption by
// that name, so renaming it breaks the friend count there. An empty action adds no click listener,
// as with the invite button in BuildRow. The anchor defaults to the middle of the parent.
GameObject* AddButton(const char* name, GameObject* parent, const std::string& label, Vector2 size, Vector2 offset,
                      const engine::Component* owner, std::function<void()> action, Vector2 anchor = {0.5f, 0.5f}) {
  GameObject* o = Placed(name, parent, size, offset, anchor);
  layout::AddButtonFace(o, kButton);
  auto* b = o->AddComponent<engine::Button>();
  layout::DimWhenDisabled(b, layout::kDimForDarkLabel);
  if (action) b->onClick.AddListener(owner, std::move(action));
  AddText(Stretched("Text", o), label, 24, kButtonText, TextAnchor::MiddleCenter, engine::FontStyle::Bold);
  return o;
}

// Puts an image and its loader on the same object. The placeholder sprite is set twice: on the
// image, so there is something to see before a picture is loaded, and on the loader as its
// default. Only the request popup keeps the returned loader; the other callers leave it to be
// found through the object.
GetFbPic* AddPicture(GameObject* o) {
  auto* image = o->AddComponent<engine::Image>();
  image->sprite = "horse_icon";
  auto* loader = o->AddComponent<GetFbPic>();
  loader->MyPic = image;
  loader->DefaultPic = "horse_icon";
  return loader;
}

// The row template: picture, name, online or offline mark, invite button (or "Invited" while the
// invitation is out).
GameObject* BuildRow(GameObject* list) {
  GameObject* row = Placed("FriendListing", list, {420, 54}, {0, 30}, {0.5f, 0});
  AddPanel(row, kRow, false);
  auto* listing = row->AddComponent<FriendListing>();
  GameObject* pic = Placed("Picture", row, {42, 42}, {-182, 0});
  AddPicture(pic);
  // The name spans x -145 to 87 around the row's centre (232 wide at -29) and the button starts at
  // 90 (110 wide at 145). Widening either one makes them overlap; longer names are cut with an
  // ellipsis.
  listing->FrndImg = pic;
  // Up to the invite button: a guest's name (Guest and seven digits) shows whole.
  listing->_friendNameText = AddText(Placed("Name", row, {232, 30}, {-29, -9}), "", 24, Color::white(),
                                     TextAnchor::MiddleLeft, engine::FontStyle::Bold);
  listing->_friendNameText->ellipsis = true;
  // The online and offline marks occupy the same place above the name. Within the 190 units of the
  // online mark, the dot takes 0 to 12 and the label 20 to 190.
  GameObject* on = Placed("OnlineImg", row, {190, 20}, {-50, 14});
  auto* dot = Placed("Dot", on, {12, 12}, {6, 0}, {0, 0.5f})->AddComponent<engine::Image>();
  dot->sprite = "circle";
  dot->color = kOnline;
  AddText(Placed("Label", on, {170, 20}, {105, 0}, {0, 0.5f}), "online", 18, kOnline, TextAnchor::MiddleLeft);
  listing->OnlineImg = on;
  GameObject* off = Placed("OfflineImg", row, {190, 20}, {-50, 14});
  AddText(Stretched("Label", off), "offline", 18, kOffline, TextAnchor::MiddleLeft);
  listing->OfflineImg = off;
  listing->_button = AddButton("InviteButton", row, "Invite", {110, 40}, {145, 0}, nullptr, {});
  // This has the size and offset of the invite button, so it can stand in its place; it starts
  // hidden.
  GameObject* wait = Placed("WaitAnim", row, {110, 40}, {145, 0});
  AddText(Stretched("Text", wait), "Invited", 20, kGold, TextAnchor::MiddleCenter, engine::FontStyle::Bold);
  wait->SetActive(false);
  listing->waitAnim = wait;
  // The template stays inactive, so it does not appear as a row of its own in the list.
  row->SetActive(false);
  return row;
}

void BuildSlide(GameObject* root, FriendLayoutGroup* panel) {
  // Anchored to the right edge, with its centre 240 units beyond it. Half the width is 230, so the
  // slide starts 10 units off screen.
  GameObject* slide = Placed("FriendObj", root, {460, 680}, {240, 0}, {1, 0.5f});
  AddPanel(slide, kPanel);
  AddText(Placed("Header", slide, {420, 50}, {0, -300}), "Friends", 36, kGold, TextAnchor::MiddleCenter,
          engine::FontStyle::Bold);
  auto* status = slide->AddComponent<FriendStatusText>();
  status->label = AddText(Placed("Status", slide, {420, 30}, {0, -265}), "", 22, kLight);
  // The height is a whole number of rows, taken from the panel's own constants, so changing
  // kVisibleRows or kRowHeight resizes the list. The headings above and the page buttons below
  // have fixed offsets and do not move with it.
  GameObject* list =
      Placed("List", slide, {420, FriendLayoutGroup::kVisibleRows * FriendLayoutGroup::kRowHeight}, {0, 15});
  panel->ParentListObj = list;
  panel->rowTemplate = BuildRow(list);
  panel->emptyText = AddText(Stretched("Empty", list, {20, 0}),
                             "No friends yet.\nRace online and add riders\nfrom the result board.", 24, kLight);
  panel->pageUp = AddButton("PageUp", slide, "Previous", {120, 48}, {-150, 295}, panel, [panel] { panel->Page(-1); });
  panel->pageDown = AddButton("PageDown", slide, "More", {120, 48}, {150, 295}, panel, [panel] { panel->Page(1); });
  AddButton("CloseButton", slide, "Close", {140, 48}, {0, 295}, panel, [panel] { panel->OffFriendObj(); });
  slide->AddComponent<BackKey>()->onBack.AddListener(panel, [panel] { panel->OffFriendObj(); });
  slide->SetActive(false);
  // The markers are children of the root, not of the slide, so they stay put while it moves. At
  // -240 the slide's right edge lies 10 units inside the screen; at 240 it is back where it
  // started.
  panel->ShowPosiObj = Placed("ShowPosiObj", root, {1, 1}, {-240, 0}, {1, 0.5f});
  panel->HidePosiObj = Placed("HidePosiObj", root, {1, 1}, {240, 0}, {1, 0.5f});
}

void BuildRequestPopup(GameObject* root, FriendLayoutGroup* panel) {
  // Starts above the top edge: the centre is at -130 and half the height is 100, which leaves the
  // lower edge 30 units out of sight. The ShowReq marker at 130 brings the upper edge to 30 units
  // below the top.
  GameObject* popup = Placed("FrndReqReceiveObj", root, {560, 200}, {0, -130}, {0.5f, 0});
  AddPanel(popup, kPanel);
  auto* req = popup->AddComponent<FriendsReq>();
  AddText(Placed("Title", popup, {520, 40}, {0, -70}), "Friend request", 28, kGold, TextAnchor::MiddleCenter,
          engine::FontStyle::Bold);
  req->getPic = AddPicture(Placed("Picture", popup, {64, 64}, {-220, -10}));
  req->NameGet = AddText(Placed("Name", popup, {400, 36}, {30, -22}), "", 28, Color::white(), TextAnchor::MiddleLeft,
                         engine::FontStyle::Bold);
  req->NameGet->ellipsis = true;
  AddText(Placed("Line", popup, {400, 30}, {30, 12}), "wants to be your friend", 22, kLight, TextAnchor::MiddleLeft);
  AddButton("AcceptButton", popup, "Accept", {160, 50}, {-95, 65}, req, [req] { req->OnAcceptRequest(); });
  AddButton("CloseButton", popup, "Close", {160, 50}, {95, 65}, req, [req] { req->OffChat(); });
  // The back key does the same as Close: the request is neither accepted nor declined, the popup
  // just leaves.
  popup->AddComponent<BackKey>()->onBack.AddListener(req, [req] { req->OffChat(); });
  req->showReqObj = Placed("ShowReq", root, {1, 1}, {0, 130}, {0.5f, 0});
  req->hideReqObj = Placed("HideReq", root, {1, 1}, {0, -130}, {0.5f, 0});
  popup->SetActive(false);
  panel->FrndReqReceiveObj = popup;
}

void BuildBanner(GameObject* root, FriendLayoutGroup* panel) {
  // Starts above the top edge, like the request popup: 90 high around -60, it ends 15 units out of
  // sight, and the ShowBanner marker at 60 puts it 15 units inside.
  GameObject* banner = Placed("AcceptReqStatus", root, {520, 90}, {0, -60}, {0.5f, 0});
  AddPanel(banner, kPanel, false);
  auto* status = banner->AddComponent<AcceptReqStatus>();
  AddText(Placed("Title", banner, {480, 30}, {0, -20}), "You are now friends with", 22, kLight);
  status->name = AddText(Placed("Name", banner, {480, 36}, {0, 16}), "", 28, kGold, TextAnchor::MiddleCenter,
                         engine::FontStyle::Bold);
  status->name->ellipsis = true;
  status->showReqObj = Placed("ShowBanner", root, {1, 1}, {0, 60}, {0.5f, 0});
  status->hideReqObj = Placed("HideBanner", root, {1, 1}, {0, -60}, {0.5f, 0});
  banner->SetActive(false);
  panel->reqStatusScript = status;
}

void BuildOnlineNotice(GameObject* root, FriendLayoutGroup* panel) {
  // Wide enough for "<a guest's name> is online".
  GameObject* notice = Placed("FriendOnlineNoti", root, {460, 76}, {250, -58}, {0, 1});
  // The controller has a single state and no transitions, so "online" drives no animation here.
  // The integer is a switch that FriendOnline::Update reads to show or hide the children; its name
  // must match the one used there.
  auto controller = std::make_shared<engine::AnimatorController>();
  controller->name = "online notice";
  controller->parameters.push_back({"online", engine::AnimatorParameterType::Int});
  controller->states = {{"Idle", 1, true}};
  controller->defaultState = "Idle";
  notice->AddComponent<engine::Animator>(controller);
  auto* online = notice->AddComponent<FriendOnline>();
  // The box must be created before the picture: FriendOnline::CheckInfo looks for the picture
  // loader on the second child of the notice.
  GameObject* box = Stretched("Box", notice);
  AddPanel(box, kPanel, false);
  online->NameGet = AddText(Placed("Name", box, {360, 40}, {50, 0}), "", 26, Color::white(), TextAnchor::MiddleLeft,
                            engine::FontStyle::Bold);
  online->NameGet->ellipsis = true;
  AddPicture(Placed("Picture", notice, {56, 56}, {-190, 0}));
  box->SetActive(false);
  panel->FriendOnlineNoti = notice;
}

void BuildInvitation(GameObject* root, FriendLayoutGroup* panel) {
  // The popup covers the whole screen with the dimming image, and the box sits in its middle.
  GameObject* popup = Stretched("TableReqObj", root);
  popup->AddComponent<engine::Image>()->color = kDim;
  auto* join = popup->AddComponent<JoinReqIntitialize>();
  GameObject* box = Placed("Box", popup, {600, 300}, {0, 0});
  AddPanel(box, kPanel);
  // The picture is a child of the popup and not of the box, which makes it the popup's second
  // child. The box is centred in the popup, so the offset reads the same as one measured from the
  // box.
  AddPicture(Placed("Picture", popup, {72, 72}, {-230, -40}));
  AddText(Placed("Title", box, {560, 44}, {0, -110}), "Race invitation", 32, kGold, TextAnchor::MiddleCenter,
          engine::FontStyle::Bold);
  join->SenderName = AddText(Placed("SenderName", box, {400, 40}, {50, -50}), "", 30, Color::white(),
                             TextAnchor::MiddleLeft, engine::FontStyle::Bold);
  join->SenderName->ellipsis = true;
  AddText(Placed("Line", box, {400, 30}, {50, -15}), "invites you to a race", 24, kLight, TextAnchor::MiddleLeft);
  join->CashText = AddText(Placed("CashText", box, {400, 30}, {50, 20}), "", 24, kLight, TextAnchor::MiddleLeft);
  AddButton("JoinButton", box, "Join race", {200, 56}, {-115, 95}, join, [join] { join->AcceptJoinReq(); });
  AddButton("CloseButton", box, "Close", {200, 56}, {115, 95}, join, [join] { join->Close(); });
  popup->AddComponent<BackKey>()->onBack.AddListener(join, [join] { join->Close(); });
  popup->SetActive(false);
  panel->TableReqObj = popup;
}

// A message box over a dimmed screen: the box is the first child, its text the box's second.
GameObject* BuildMessage(GameObject* root, const char* name, const std::string& title, const std::string& text) {
  GameObject* message = Stretched(name, root);
  message->AddComponent<engine::Image>()->color = kDim;
  GameObject* box = Placed("Box", message, {560, 260}, {0, 0});
  AddPanel(box, kPanel);
  AddText(Placed("Title", box, {520, 44}, {0, -85}), title, 32, kGold, TextAnchor::MiddleCenter,
          engine::FontStyle::Bold);
  AddText(Placed("Text", box, {520, 90}, {0, -10}), text, 24, Color::white());
  // The button and the back key both belong to the message, so the captured pointer is used only
  // by parts of the object it points to.
  auto close = [message] { message->SetActive(false); };
  AddButton("OkButton", box, "OK", {160, 52}, {0, 85}, nullptr, close);
  message->AddComponent<BackKey>()->onBack.AddListener(close);
  message->SetActive(false);
  return message;
}

void BuildFriendsButton(GameObject& canvas) {
  // The panel is looked up at the click rather than captured, because this button is built before
  // the panel may exist, and a later scene's button has to reach the panel that lived on. Without
  // a panel the click does nothing.
  GameObject* button = AddButton("FriendsButton", &canvas, "Friends", {250, 56}, {-145, 48}, nullptr,
                                 [] {
                                   if (auto& panel = FriendLayoutGroup::Instance()) panel->OnFriendObj();
                                 },
                                 {1, 0});
  auto* count = button->AddComponent<FriendStatusText>();
  count->label = button->transform().Find("Text")->gameObject().GetComponent<engine::Text>();
  count->prefix = "Friends";
  count->shortForm = true;
}

}  // namespace

// The button belongs to the given canvas and is made on each call that asks for it, while the
// panel is made once. That is why the button comes before the early return: a second scene still
// needs its own.
void BuildFriendPanel(engine::GameObject& canvas, bool withButton) {
  if (withButton) BuildFriendsButton(canvas);
  // The panel of an earlier scene lives on with its rows.
  if (FriendLayoutGroup::created()) return;
  // Created without a parent, apart from the caller's canvas, so the panel does not depend on that
  // canvas.
  GameObject* root = GameObject::Create("FriendCanvas");
  root->SetTag("friendsObj");
  root->AddComponent<engine::Canvas>()->sortingOrder = 6;  // over the menu and the roster
  root->AddComponent<engine::RectTransform>()->SetStretch();
  root->AddComponent<FriendManager>();
  root->AddComponent<GameFriendInfo>();
  root->AddComponent<osWalaKaam>();
  auto* panel = root->AddComponent<FriendLayoutGroup>();
  BuildSlide(root, panel);  // the first child: the part that slides
  BuildOnlineNotice(root, panel);
  BuildBanner(root, panel);
  BuildRequestPopup(root, panel);
  panel->DailyCashObj = BuildMessage(root, "DailyCashObj", "Daily cash", "Your daily cash is waiting for you.");
  panel->EventMsgObj = BuildMessage(root, "EventMsgObj", "News", "");
  BuildInvitation(root, panel);
  // Low on the left, clear of the race's help box and its other controls.
  panel->inviteOpener = AddButton("InviteFriendsButton", root, "Invite friends", {230, 56}, {135, 220}, panel,
                                  [panel] { panel->OnFriendObj(); }, {0, 0.5f});
  // Starts hidden; the panel holds the pointer through which it can be shown.
  panel->inviteOpener->SetActive(false);
}

}  // namespace game
