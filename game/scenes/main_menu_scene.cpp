#include "game/scenes/main_menu_scene.hpp"
#include "game/scenes/daily_reward_popup.hpp"
#include "game/scenes/scene_layout.hpp"
#include "game/scenes/shop_panel.hpp"

#include <functional>
#include <string>

#include "engine/core/game_object.hpp"
#include "engine/core/transform.hpp"
#include "engine/core/world.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/input_field.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/slider.hpp"
#include "engine/ui/text.hpp"
#include "game/friends/friend_panel.hpp"
#include "game/login/get_fb_pic.hpp"
#include "game/menus/menu.hpp"
#include "game/menus/menu_ui_controller.hpp"
#include "game/menus/shop_horse_selection.hpp"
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
#include "game/scenes/main_menu_home.hpp"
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

using menu_home::kDim;
using menu_home::kLight;
using menu_home::kNoticePanel;
using menu_home::kPanel;
constexpr Color kBackground = Color::FromBytes(22, 74, 40);
constexpr Color kFieldHint = Color::FromBytes(96, 102, 112);  // placeholder on a white field

using layout::AddPanel;
using layout::AddText;
using layout::Placed;
using layout::Stretched;

using menu_home::AddButton;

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

void BuildNotices(GameObject* lobby, MenuUiController* menu) {
  GameObject* cashErr = Stretched("CashErr", lobby);
  cashErr->AddComponent<engine::Image>()->color = Color::FromBytes(0, 0, 0, 150);
  GameObject* box = Placed("Box", cashErr, {640, 260}, {0, 0});
  AddPanel(box, kNoticePanel);
  AddText(Placed("Message", box, {580, 120}, {0, -50}), "You need a purse of at least 200 to race.", 30);
  AddButton("CashErrOk", box, "OK", {200, 68}, {0, 70}, menu, [cashErr] { cashErr->SetActive(false); });
  cashErr->SetActive(false);  // the menu's back key hides it
  menu->CashErr = cashErr;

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
  AddNoticeButtons(timedOut, "TimedOut", menu, 70, [loading] { loading->SetActive(false); });
  timedOut->SetActive(false);
  auto* waiting = loading->AddComponent<WaitingOverlay>();
  waiting->waitingBox = waitingText;
  waiting->timedOutBox = timedOut;
  waiting->message = message;
  // The race scene's load, once the server has started the room's game.
  GameObject* bar = Placed("FillBar", loading, {560, 28}, {0, 80});
  auto* track = bar->AddComponent<engine::Image>();
  track->sprite = "panel_rounded";
  track->type = engine::Image::Type::Sliced;
  track->color = Color::FromBytes(12, 40, 22);
  GameObject* fill = Stretched("Fill", bar, {4, 4});
  auto* fillImage = fill->AddComponent<engine::Image>();
  fillImage->color = menu_home::kButton;
  auto* slider = bar->AddComponent<engine::Slider>();
  slider->interactable = false;
  slider->fillRect = fill->GetComponent<engine::RectTransform>();
  bar->SetActive(false);
  menu->FillBar = slider;
  loading->SetActive(false);
  menu->LoadingObj = loading;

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
  // The track's dirt along the bottom, under the ways on.
  Placed("Track", canvas, {1280, 130}, {0, -65}, {0.5f, 1})->AddComponent<engine::Image>()->color =
      Color::FromBytes(16, 56, 30);

  // The lobby object carries the menu controller and the room panel's logic; the panels are its
  // children. The tier comes from the purse as the scene wakes.
  GameObject* lobby = Stretched("Lobby", canvas);
  auto* manager = lobby->AddComponent<MenuManager>();
  auto* roomMenu = lobby->AddComponent<RoomMenu>();
  lobby->AddComponent<SelectRoom>();
  auto* menu = lobby->AddComponent<MenuUiController>();
  menu->room_script = roomMenu;
  lobby->AddComponent<Menu>();
  // Under every panel's own back key: the menu's order of what Escape closes.
  lobby->AddComponent<BackKey>()->onBack.AddListener(menu, [menu] { menu->BackKeyPressed(); });

  menu_home::BuildMenuSound(menu);
  manager->MainMenu = menu_home::BuildHomePanel(lobby, menu);
  BuildRoomPanel(lobby, manager, roomMenu);
  menu_home::BuildExitPrompt(lobby, menu);
  menu_home::BuildRatingPopup(canvas);

  // The shop and the daily reward (it shares the menu controller's object, which answers its
  // "AddCash"), and the persistent friend panel, opened by the menu's own friends button.
  BuildShopPanel(*canvas);
  BuildDailyReward(*lobby, *canvas);
  BuildFriendPanel(*canvas, false);
  // The panels made there, found by name on the canvas or, for the 3D stand, at the top level.
  auto named = [canvas](const char* name) -> GameObject* {
    if (engine::Transform* t = canvas->transform().Find(name)) return &t->gameObject();
    for (auto& o : engine::World::Current().objects())
      if (!o->transform().parent() && o->name() == name && !o->destroyPending()) return o.get();
    return nullptr;
  };
  menu->ShopObj = named("ShopPanel");
  menu->HorseSelEnvObj = named("HorseSelEnvObj");
  if (auto* shop = menu->ShopObj.get())
    if (auto* selection = shop->GetComponent<ShopHorseSelection>()) selection->menuUiscript = lobby;
  if (auto* shopButton = lobby->transform().Find("MainMenuPanel/ShopButton"))
    shopButton->gameObject().GetComponent<engine::Button>()->interactable = static_cast<bool>(menu->ShopObj);

  BuildNotices(lobby, menu);  // over everything else

  CreateRosterObject();
}

}  // namespace game
