#include "game/scenes/main_menu_scene.hpp"
#include "game/scenes/daily_reward_popup.hpp"
#include "game/scenes/scene_layout.hpp"
#include "game/scenes/shop_panel.hpp"

#include <functional>
#include <string>

#include "engine/core/game_object.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/input_field.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/text.hpp"
#include "game/friends/friend_panel.hpp"  // friends
#include "game/login/get_fb_pic.hpp"
#include "game/menus/lobby_modes.hpp"
#include "game/menus/main_menu.hpp"
#include "game/menus/menu_cash_stand_in.hpp"
#include "game/rooms/menu_manager.hpp"
#include "game/rooms/ping_player.hpp"
#include "game/rooms/player_info.hpp"
#include "game/rooms/player_listing.hpp"
#include "game/rooms/room_layout_group.hpp"
#include "game/rooms/room_listing.hpp"
#include "game/rooms/room_manager.hpp"
#include "game/rooms/room_menu.hpp"
#include "game/rooms/room_name_input.hpp"
#include "game/rooms/select_room.hpp"
#include "game/screens/back_key.hpp"
#include "game/screens/connection_notice.hpp"
#include "game/screens/field_limit_hint.hpp"
#include "game/screens/form_keys.hpp"
#include "game/screens/on_shown.hpp"
#include "game/screens/waiting_overlay.hpp"

namespace game {

namespace {

using engine::Color;
using engine::GameObject;
using engine::Vector2;

constexpr Color kBackground = Color::FromBytes(22, 74, 40);
constexpr Color kPanel = Color::FromBytes(12, 40, 22, 235);
constexpr Color kButton = Color::FromBytes(240, 190, 60);
constexpr Color kButtonText = Color::FromBytes(40, 28, 8);
constexpr Color kLight = Color::FromBytes(240, 230, 200);     // secondary text on the panels
constexpr Color kFieldHint = Color::FromBytes(96, 102, 112);  // placeholder on a white field
constexpr Color kDim = Color::FromBytes(0, 0, 0, 170);
constexpr Color kNoticePanel = Color::FromBytes(12, 40, 22);  // opaque: nothing of the menu shows through

using layout::AddPanel;
using layout::AddText;
using layout::Placed;
using layout::Stretched;

struct Labelled {
  engine::Button* button;
  engine::Text* label;
};

// A button with a centred label (the child "Text") that runs `action` on click while `owner` lives.
template <class Action>
Labelled AddButton(const char* name, GameObject* parent, const std::string& label, Vector2 size, Vector2 offset,
                   const engine::Component* owner, Action action) {
  GameObject* o = Placed(name, parent, size, offset);
  layout::AddButtonFace(o, kButton);
  auto* button = o->AddComponent<engine::Button>();
  layout::DimWhenDisabled(button, layout::kDimForDarkLabel);
  button->onClick.AddListener(owner, action);
  engine::Text* text =
      AddText(Stretched("Text", o), label, 28, kButtonText, engine::TextAnchor::MiddleCenter, engine::FontStyle::Bold);
  return {button, text};
}

GameObject* BuildMainMenuPanel(GameObject* lobby, LobbyModes* modes) {
  GameObject* panel = Stretched("MainMenuPanel", lobby);
  auto* mainMenu = panel->AddComponent<MainMenu>();
  AddText(Placed("Title", panel, {1000, 130}, {0, -250}), "Gallopra", 96, Color::white(),
          engine::TextAnchor::MiddleCenter, engine::FontStyle::Bold);
  // The player's picture with the name and purse beside it.
  GameObject* pic = Placed("MyPic", panel, {64, 64}, {-250, -160});
  AddPanel(pic, Color::FromBytes(12, 40, 22), false);
  auto* face = Placed("Picture", pic, {56, 56}, {0, 0})->AddComponent<engine::Image>();
  face->sprite = "horse_icon";
  auto* picture = pic->AddComponent<GetFbPic>();
  picture->MyPic = face;
  picture->DefaultPic = "horse_icon";
  modes->picture = picture;
  modes->playerText = AddText(Placed("PlayerText", panel, {560, 44}, {70, -160}), "", 28, Color::white(),
                              engine::TextAnchor::MiddleLeft);

  AddText(Placed("ModeHeader", panel, {1000, 40}, {0, -95}), "Choose a race", 30, Color::FromBytes(240, 230, 200));
  AddButton("HurdleButton", panel, "Hurdle race", {320, 96}, {-350, -20}, modes, [modes] { modes->NationHuntMode(); });
  AddButton("TimeTrialButton", panel, "Time trial", {320, 96}, {0, -20}, modes, [modes] { modes->TimeTrailMode(); });
  AddButton("FlatRaceButton", panel, "Flat race", {320, 96}, {350, -20}, modes, [modes] { modes->FlatRaceMode(); });

  auto rooms =
      AddButton("RoomButton", panel, "Rooms", {320, 76}, {-350, 150}, mainMenu, [mainMenu] { mainMenu->Rooms(); });
  mainMenu->RoomButton = rooms.button;
  mainMenu->RoomButtonText = rooms.label;
  auto logout =
      AddButton("LogoutButton", panel, "Logout", {320, 76}, {0, 150}, mainMenu, [mainMenu] { mainMenu->Logout(); });
  mainMenu->LogoutButtonText = logout.label;
  AddButton("QuitButton", panel, "Quit", {320, 76}, {350, 150}, mainMenu, [mainMenu] { mainMenu->Quit(); });
  return panel;
}

GameObject* BuildRoomList(GameObject* outOfRoom, RoomLayoutGroup* group) {
  GameObject* list = Placed("RoomList", outOfRoom, {640, 300}, {0, -20});
  AddPanel(list, Color::FromBytes(0, 0, 0, 90), false);
  group->hint = AddText(Placed("Hint", list, {560, 120}, {0, 0}),
                        "Find a race puts you in a room of your entry fee,\nor opens one for you.", 26,
                        Color::FromBytes(200, 210, 190));

  // The row template: name on the left, then the entry fee and members/capacity; a click joins.
  GameObject* row = Placed("RoomListing", list, {620, 52}, {0, -115});
  AddPanel(row, Color::FromBytes(40, 92, 54));
  auto* button = row->AddComponent<engine::Button>();
  layout::DimWhenDisabled(button, layout::kDimForLightLabel);
  row->AddComponent<RoomListing>();
  AddText(Placed("RoomNameText", row, {330, 52}, {-125, 0}), "", 26, Color::white(), engine::TextAnchor::MiddleLeft)
      ->ellipsis = true;
  AddText(Placed("FeeText", row, {160, 52}, {150, 0}), "", 24, kLight, engine::TextAnchor::MiddleRight);
  AddText(Stretched("PlayerCountText", row, {20, 0}), "", 26, Color::white(), engine::TextAnchor::MiddleRight);
  row->SetActive(false);
  group->roomListingTemplate = row;
  return list;
}

void BuildRoomPanel(GameObject* lobby, MenuManager* manager, RoomMenu* menu) {
  GameObject* panel = Placed("RoomPanel", lobby, {720, 560}, {-180, 20});
  AddPanel(panel, kPanel);
  manager->RoomMenu = panel;
  // Opening the panel shows the open rooms; matchmaking starts only from a race button.
  panel->AddComponent<OnShown>()->onShown.AddListener(menu, [menu] { menu->ListRooms(); });

  GameObject* out = Stretched("OutOfRoom", panel);
  AddText(Placed("Header", out, {640, 60}, {0, -235}), "Open rooms", 40, Color::white(),
          engine::TextAnchor::MiddleCenter, engine::FontStyle::Bold);
  // The matchmaker listens for open rooms whenever the lobby shows, also while this panel is
  // hidden (the race buttons start matchmaking), so it sits on the lobby object: a component wakes
  // only once its object is active.
  auto* group = lobby->AddComponent<RoomLayoutGroup>();
  BuildRoomList(out, group);
  menu->_roomLayoutGroup = group;
  group->message = AddText(Placed("ListMessage", out, {660, 36}, {0, 153}), "", 22, Color::yellow(),
                           engine::TextAnchor::MiddleCenter, engine::FontStyle::Bold);
  AddButton("RefreshButton", out, "Find a race", {200, 68}, {-220, 210}, menu, [menu] { menu->Refresh(); });
  AddButton("CreateRoomButton", out, "New room", {200, 68}, {0, 210}, menu, [menu] { menu->CreateRoom(); });
  AddButton("BackButton", out, "Back", {200, 68}, {220, 210}, menu, [menu] { menu->BackToMenu(); });
  out->AddComponent<BackKey>()->onBack.AddListener(menu, [menu] { menu->BackToMenu(); });
  menu->OutOfRoom = out;

  GameObject* creating = Stretched("CreatingRoom", panel);
  AddText(Placed("Header", creating, {640, 60}, {0, -235}), "New room", 40, Color::white(),
          engine::TextAnchor::MiddleCenter, engine::FontStyle::Bold);
  AddText(Placed("NameLabel", creating, {560, 40}, {0, -110}), "Room name", 28, kLight, engine::TextAnchor::MiddleLeft);
  GameObject* field = Placed("RoomNameInput", creating, {560, 64}, {0, -50});
  auto* fieldImage = field->AddComponent<engine::Image>();
  fieldImage->sprite = "panel_rounded";
  fieldImage->type = engine::Image::Type::Sliced;
  auto* input = field->AddComponent<engine::InputField>();
  input->characterLimit = 24;
  input->textComponent =
      AddText(Stretched("Text", field, {18, 0}), "", 28, Color::FromBytes(30, 30, 30), engine::TextAnchor::MiddleLeft);
  input->placeholder = AddText(Stretched("Placeholder", field, {18, 0}), "Type a name", 28, kFieldHint,
                               engine::TextAnchor::MiddleLeft, engine::FontStyle::Italic);
  GameObject* limit = Placed("RoomNameLimit", creating, {160, 30}, {200, -110});
  AddText(limit, "", 20, kLight, engine::TextAnchor::MiddleRight);
  limit->AddComponent<FieldLimitHint>()->field = input;
  auto* nameInput = field->AddComponent<RoomNameInput>();
  input->onEndEdit.AddListener(nameInput, [nameInput](const std::string& v) { nameInput->SetCustomRoomName(v); });
  menu->_roomNameInput = nameInput;
  menu->CreateMessage = AddText(Placed("CreateMessage", creating, {560, 40}, {0, 20}), "", 26, Color::yellow(),
                                engine::TextAnchor::MiddleCenter, engine::FontStyle::Bold);
  input->onValueChanged.AddListener(menu, [menu](const std::string&) {
    if (menu->CreateMessage) menu->CreateMessage->text.clear();
  });
  auto create = AddButton("CreateButton", creating, "Create", {240, 68}, {-140, 210}, menu, [menu] { menu->Create(); });
  AddButton("BackToListButton", creating, "Back", {240, 68}, {140, 210}, menu, [menu] { menu->BackToRoomlist(); });
  auto* keys = creating->AddComponent<FormKeys>();
  keys->fields = {input};
  keys->submit = create.button;
  creating->AddComponent<BackKey>()->onBack.AddListener(menu, [menu] { menu->BackToRoomlist(); });
  creating->SetActive(false);
  menu->CreatingRoom = creating;

  GameObject* in = Stretched("InRoom", panel);
  AddText(Placed("Header", in, {640, 60}, {0, -235}), "In a room", 40, Color::white(), engine::TextAnchor::MiddleCenter,
          engine::FontStyle::Bold);
  AddText(Placed("Hint", in, {640, 120}, {0, -60}), "Riders are listed on the right.\nThe host starts the race.", 28,
          kLight);
  auto start = AddButton("StartButton", in, "Start", {200, 68}, {-220, 210}, menu, [menu] { menu->StartGame(); });
  menu->StartButton = start.button;
  AddButton("LeaveButton", in, "Leave", {200, 68}, {0, 210}, menu, [menu] { menu->LeaveRoom(); });
  AddButton("BackToMenuButton", in, "Back", {200, 68}, {220, 210}, menu, [menu] { menu->BackToMenu(); });
  in->AddComponent<BackKey>()->onBack.AddListener(menu, [menu] { menu->BackToMenu(); });
  in->SetActive(false);
  menu->InRoom = in;

  panel->SetActive(false);
}

// A notice's two buttons: a way back (also Escape) and a fresh connect.
void AddNoticeButtons(GameObject* box, const std::string& prefix, const engine::Component* owner, float y,
                      std::function<void()> back) {
  AddButton((prefix + "BackButton").c_str(), box, "Back", {220, 68}, {-130, y}, owner, back);
  AddButton((prefix + "ReconnectButton").c_str(), box, "Reconnect", {220, 68}, {130, y}, owner,
            [] { ConnectionNotice::Reconnect(); });
  box->AddComponent<BackKey>()->onBack.AddListener(owner, std::move(back));
}

void BuildNotices(GameObject* lobby, LobbyModes* modes) {
  GameObject* cashErr = Stretched("CashErr", lobby);
  cashErr->AddComponent<engine::Image>()->color = Color::FromBytes(0, 0, 0, 150);
  GameObject* box = Placed("Box", cashErr, {640, 260}, {0, 0});
  AddPanel(box, kNoticePanel);
  AddText(Placed("Message", box, {580, 120}, {0, -50}), "You need a purse of at least 200 to race.", 30);
  AddButton("CashErrOk", box, "OK", {200, 68}, {0, 70}, modes, [cashErr] { cashErr->SetActive(false); });
  cashErr->AddComponent<BackKey>()->onBack.AddListener(modes, [cashErr] { cashErr->SetActive(false); });
  cashErr->SetActive(false);
  modes->cashErr = cashErr;

  // Over everything else of the lobby, so nothing takes clicks while a room is being found; it
  // gives up after a while with a way back.
  GameObject* loading = Stretched("Loading", lobby);
  loading->AddComponent<engine::Image>()->color = kDim;
  GameObject* waitingText = Placed("LoadingText", loading, {800, 80}, {0, 0});
  AddText(waitingText, "Finding a race...", 44, Color::white(), engine::TextAnchor::MiddleCenter,
          engine::FontStyle::Bold);
  GameObject* timedOut = Placed("TimedOutBox", loading, {680, 260}, {0, 0});
  AddPanel(timedOut, kNoticePanel);
  engine::Text* message = AddText(Placed("Message", timedOut, {620, 50}, {0, -80}), "", 32, Color::white(),
                                  engine::TextAnchor::MiddleCenter, engine::FontStyle::Bold);
  AddText(Placed("Detail", timedOut, {620, 40}, {0, -25}), "No race was found. Try again in a moment.", 24, kLight);
  AddNoticeButtons(timedOut, "TimedOut", modes, 70, [loading] { loading->SetActive(false); });
  timedOut->SetActive(false);
  auto* waiting = loading->AddComponent<WaitingOverlay>();
  waiting->waitingBox = waitingText;
  waiting->timedOutBox = timedOut;
  waiting->message = message;
  loading->SetActive(false);
  modes->loading = loading;

  // A dropped connection is told by the connection object's watchdog, over every scene.
}

}  // namespace

void CreateRosterObject() {
  GameObject* roster = GameObject::Create("PlayerInfo");
  auto* canvas = roster->AddComponent<engine::Canvas>();
  canvas->sortingOrder = 5;  // over the scene's own UI
  roster->AddComponent<engine::RectTransform>()->SetStretch();
  auto* info = roster->AddComponent<PlayerInfo>();
  roster->AddComponent<PingPlayer>();

  // Rows stack downwards from the top right corner.
  GameObject* row = Placed("PlayerListing", roster, {320, 40}, {-180, 110}, {1, 0});
  AddPanel(row, Color::FromBytes(0, 0, 0, 150), false);
  row->AddComponent<PlayerListing>();
  AddText(Stretched("PlayerName", row, {16, 0}), "", 24, Color::white(), engine::TextAnchor::MiddleLeft)->ellipsis =
      true;
  row->SetActive(false);
  info->playerListingTemplate = row;
}

void BuildMainMenuScene() {
  engine::GameObject::Create("RoomManager")->AddComponent<RoomManager>();

  GameObject* canvas = GameObject::Create("MenuCanvas");
  canvas->AddComponent<engine::Canvas>();
  Stretched("Background", canvas)->AddComponent<engine::Image>()->color = kBackground;

  // The lobby object carries the menu manager with the room panel's logic; the panels are its
  // children. The tier comes from the purse as the scene wakes.
  GameObject* lobby = Stretched("Lobby", canvas);
  auto* manager = lobby->AddComponent<MenuManager>();
  auto* roomMenu = lobby->AddComponent<RoomMenu>();
  lobby->AddComponent<SelectRoom>();
  auto* modes = lobby->AddComponent<LobbyModes>();
  modes->roomMenu = roomMenu;

  manager->MainMenu = BuildMainMenuPanel(lobby, modes);
  BuildRoomPanel(lobby, manager, roomMenu);
  BuildNotices(lobby, modes);

  // --- The horse shop and the daily reward. MenuCashStandIn does the menu controller's purse work
  // (AddCash, UpdateCashMenu) until the controller is on this object.
  GameObject* menuController = GameObject::Create("MenuUiController");
  menuController->AddComponent<MenuCashStandIn>();
  BuildShopPanel(*canvas);
  BuildDailyReward(*menuController, *canvas);
  // ---

  CreateRosterObject();
  BuildFriendPanel(*canvas);  // friends: the friends button and the persistent friend panel
}

}  // namespace game
