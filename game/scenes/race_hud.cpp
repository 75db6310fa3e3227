/*
 * Builds the widgets of the race screen in code and hands them to the race's UiController.
 * BuildRaceHud makes the controller object first, because the builders take pointers to its
 * UiController and ControllerLogic; each builder then hangs its panels on the canvas and stores
 * them in fields of `ui`, through which they are shown and filled later. Control comes back
 * through the button listeners, which call `ui` or the player's horse. The race scene looks up
 * some of these objects by name, so names and nesting matter as much as the fields. Offsets count
 * from the anchor with y growing downwards.
 */
#include "game/scenes/race_hud.hpp"

#include <functional>
#include <string>
#include <utility>

#include "engine/audio/audio_source.hpp"
#include "engine/core/game_object.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/slider.hpp"
#include "engine/ui/text.hpp"
#include "game/login/get_fb_pic.hpp"
#include "game/race/controller_logic.hpp"
#include "game/race/master_switch.hpp"
#include "game/race/race_horses.hpp"
#include "game/race/race_info.hpp"
#include "game/race/show_result_ui.hpp"
#include "game/race/ui_controller.hpp"
#include "game/race/way_points.hpp"
#include "game/scenes/race_sound.hpp"
#include "game/scenes/scene_layout.hpp"
#include "game/screens/back_key.hpp"
#include "game/screens/race_leave.hpp"

namespace game {

namespace {

using engine::Color;
using engine::GameObject;
using engine::TextAnchor;
using engine::Vector2;
using layout::AddButtonFace;
using layout::AddPanel;
using layout::AddText;
using layout::Placed;
using layout::Stretched;

constexpr Color kPanel = Color::FromBytes(12, 40, 22, 235);
constexpr Color kRow = Color::FromBytes(22, 62, 36);
constexpr Color kButton = Color::FromBytes(240, 190, 60);
constexpr Color kButtonText = Color::FromBytes(40, 28, 8);
constexpr Color kLight = Color::FromBytes(240, 230, 200);
constexpr Color kGold = Color::FromBytes(245, 197, 40);
// Alpha 170 of 255 is about two thirds opaque, so the race stays visible behind the full-screen
// overlays that use it.
constexpr Color kDim = Color::FromBytes(0, 0, 0, 170);
// Indexed by BuildRow without a range check, so the row loop in BuildResultBoard must not run past
// these five entries.
constexpr const char* kRowNames[5] = {"PlOneInfo", "PlTwoInfo", "PlThreeInfo", "PlFourInfo", "PlFiveInfo"};

// `anchor` is a fraction of the parent and `offset` is counted from there: the jump button's {0,
// 1} with {140, -100} lies 140 right of and 100 above the bottom left corner. In each use here
// `owner` is the very component whose raw pointer `action` captures, and a new button should keep
// to that.
GameObject* AddButton(const char* name, GameObject* parent, const std::string& label, Vector2 size, Vector2 offset,
                      Vector2 anchor, const engine::Component* owner, std::function<void()> action, int fontSize = 28) {
  GameObject* o = Placed(name, parent, size, offset, anchor);
  AddButtonFace(o, kButton);
  auto* b = o->AddComponent<engine::Button>();
  layout::DimWhenDisabled(b, layout::kDimForDarkLabel);
  b->onClick.AddListener(owner, std::move(action));
  AddText(Stretched("Text", o), label, fontSize, kButtonText, TextAnchor::MiddleCenter, engine::FontStyle::Bold);
  return o;
}

// The pot (top left; hidden in training with its frame), the waiting text and the track map.
void BuildTopBar(GameObject* canvas, UiController* ui) {
  GameObject* bet = Placed("BetrObj", canvas, {300, 64}, {170, 44}, {0, 0});
  GameObject* pot = Stretched("CashGamePlay", bet);
  AddPanel(pot, kPanel, false);
  AddText(Placed("PotText", pot, {200, 56}, {40, 0}), "", 30, kGold, TextAnchor::MiddleLeft, engine::FontStyle::Bold);
  AddText(Placed("PotLabel", pot, {80, 56}, {-100, 0}), "POT", 22, kLight, TextAnchor::MiddleCenter,
          engine::FontStyle::Bold);
  // The frame and its content are stored separately, so the controller can switch either one
  // without the other.
  ui->BetrObj = bet;
  ui->CashGamePlay = pot;

  // Low in the middle: the room's roster runs down the top right corner, and the race controls
  // that take this place come only once the waiting is over.
  GameObject* wait = Placed("WaitTextObj", canvas, {760, 64}, {0, -110}, {0.5f, 1});
  AddPanel(wait, kPanel, false);
  AddText(Stretched("WaitText", wait, {16, 0}), "Waiting for riders to join...", 30, Color::white(),
          TextAnchor::MiddleCenter, engine::FontStyle::Bold);
  ui->WaitTextObj = wait;

  GameObject* map = Placed("MapPosiBg", canvas, {520, 40}, {0, 40}, {0.5f, 0});
  AddPanel(map, kPanel, false);
  // The track carries both the bar's background and the slider; the fill and the handle are its
  // children and are given to the slider as the parts it moves.
  GameObject* track = Stretched("Track", map, {16, 14});
  track->AddComponent<engine::Image>()->color = Color::FromBytes(120, 90, 50);
  GameObject* fill = Stretched("Fill", track);
  fill->AddComponent<engine::Image>()->color = kGold;
  auto* slider = track->AddComponent<engine::Slider>();
  // The slider's range ends at the way points' own map length, so a progress value in those units
  // can be set without scaling.
  slider->maxValue = WayPoints::MapEnd;
  // The map only displays progress; a player must not be able to drag the horse's marker.
  slider->interactable = false;
  slider->fillRect = fill->GetComponent<engine::RectTransform>();
  auto* handle = Placed("Handle", track, {32, 20}, {0, 0})->AddComponent<engine::Image>();
  handle->sprite = "horse_icon";
  handle->preserveAspect = true;
  slider->handleRect = handle->GetComponent<engine::RectTransform>();
  // Puts the marker at the start without raising a change event, as this is setup and not
  // progress.
  slider->SetValueWithoutNotify(0);
  // The race scene finds the slider by the path "MapPosiBg/MapPosi" to give it to the player
  // controller. With another name or another parent that lookup finds nothing and the controller
  // gets no slider.
  track->SetName("MapPosi");
  map->SetActive(false);
  ui->MapPosiBg = map;
}

// The four countdown images, one at a time.
void BuildCountdown(GameObject* canvas, UiController* ui) {
  GameObject* timer = Placed("StartTimerObj", canvas, {260, 260}, {0, -40});
  const char* labels[4] = {"3", "2", "1", "GO!"};
  // The children are made in the order they are counted: index 0 is "3" and index 3 is "GO!". The
  // last one is told apart by `i == 3`, which gives it a green disc and a smaller font (84 instead
  // of 130), as three characters must fit the same 260-wide circle.
  for (int i = 0; i < 4; ++i) {
    GameObject* image = Stretched(("Count" + std::to_string(i)).c_str(), timer);
    auto* circle = image->AddComponent<engine::Image>();
    circle->sprite = "circle";
    circle->color = i == 3 ? Color::FromBytes(30, 120, 50) : Color::FromBytes(12, 40, 22, 230);
    AddText(Stretched("Label", image), labels[i], i == 3 ? 84 : 130, i == 3 ? Color::white() : kGold,
            TextAnchor::MiddleCenter, engine::FontStyle::Bold);
    // The images start hidden while their parent stays active, so showing one child is enough to
    // show a count.
    image->SetActive(false);
  }
  ui->StartTimerObj = timer;
}

// The race controls the HUD owns (the gauge and its hit button are the player controller's and go
// under the same object) and the way out that is there all race long.
void BuildControls(GameObject* canvas, UiController* ui, ControllerLogic* logic) {
  // Must stay a direct child of the canvas under this name: the race scene looks up "ControlObj"
  // there and moves the gauge's dial beneath it, so that both appear and vanish together.
  GameObject* controls = Stretched("ControlObj", canvas);
  GameObject* jump = AddButton(
      "jumpBtn", controls, "JUMP", {200, 120}, {140, -100}, {0, 1}, logic,
      [logic] {
        // The horse is asked for at each press and not captured when the button is built, because
        // none need exist yet at that time. While there is none, a press does nothing.
        if (RaceHorses* horses = logic->cont_script()) horses->jump();
      },
      36);
  ui->jumpBtn = jump;
  controls->SetActive(false);
  ui->ControlObj = controls;
}

// Builds the help text as a hidden full-screen overlay. Its active state also steers the back key
// in BuildRaceHud, which closes the help before it leaves the race.
void BuildHelp(GameObject* canvas, UiController* ui) {
  GameObject* help = Stretched("HelpScreen", canvas);
  help->AddComponent<engine::Image>()->color = kDim;
  GameObject* box = Placed("Box", help, {940, 380}, {0, 0});
  AddPanel(box, kPanel);
  AddText(Placed("Title", box, {880, 60}, {0, -140}), "How to ride", 40, kGold, TextAnchor::MiddleCenter,
          engine::FontStyle::Bold);
  AddText(Placed("Body", box, {880, 190}, {0, -10}),
          "Your horse runs its lane by itself.\nStop the swinging needle near the centre for a burst of speed.\n"
          "Jump before the hurdles: a knocked hurdle slows you down.\nThe first four places share the pot.",
          26, Color::white(), TextAnchor::MiddleCenter);
  AddButton("OffHelp", box, "Got it", {200, 64}, {0, 135}, {0.5f, 0.5f}, ui, [ui] { ui->OffHelp(); });
  help->SetActive(false);
  ui->HelpScreen = help;
}

// Builds one line of the result board, hidden and with empty texts, for ShowResultUi to work on.
// Rows are 72 high and 80 apart, so index 0 sits at -150 and index 4 at 170, which leaves room for
// the header at -260 and the buttons at 260. `sound` must already carry its AudioSource, since the
// row fetches it here.
GameObject* BuildRow(GameObject* board, int index, GameObject* sound) {
  GameObject* row = Placed(kRowNames[index], board, {940, 72}, {0, -150.0f + 80.0f * index});
  AddPanel(row, kRow, false);
  auto* info = row->AddComponent<ShowResultUi>();
  info->sound_script = sound->GetComponent<engine::AudioSource>();
  // A long player name is cut with an ellipsis, as the cup and picture to the left and the "YOU"
  // badge to the right leave it no room to grow.
  AddText(Placed("Name", row, {270, 60}, {-175, 0}), "", 28, Color::white(), TextAnchor::MiddleLeft)->ellipsis = true;
  AddText(Placed("Prize", row, {150, 60}, {250, 0}), "", 28, kGold, TextAnchor::MiddleRight, engine::FontStyle::Bold);
  AddText(Placed("Position", row, {50, 60}, {-435, 0}), "", 34, Color::white(), TextAnchor::MiddleCenter,
          engine::FontStyle::Bold);
  GameObject* stars = Placed("Stars", row, {150, 30}, {100, 0});
  for (int s = 0; s < 5; ++s) {
    // Five stars at -60, -30, 0, 30 and 60: each is 28 wide, which leaves a gap of 2 and centres
    // the group in its 150-wide parent.
    auto* star = Placed(("Star" + std::to_string(s)).c_str(), stars, {28, 28}, {-60.0f + 30.0f * s, 0})
                     ->AddComponent<engine::Image>();
    star->sprite = "star_empty";
    star->color = kGold;
  }
  GameObject* own = Placed("Own", row, {64, 30}, {-10, 0});
  AddPanel(own, kGold, false);
  AddText(Stretched("Text", own), "YOU", 20, kButtonText, TextAnchor::MiddleCenter, engine::FontStyle::Bold);
  // The badge, the friend button and the cup start hidden, as each applies only to some riders.
  own->SetActive(false);
  GameObject* friendBtn = Placed("FriendReq", row, {110, 48}, {405, 0});
  AddButtonFace(friendBtn, kButton);
  layout::DimWhenDisabled(friendBtn->AddComponent<engine::Button>(), layout::kDimForDarkLabel);
  AddText(Stretched("Text", friendBtn), "+ Friend", 20, kButtonText, TextAnchor::MiddleCenter, engine::FontStyle::Bold);
  friendBtn->SetActive(false);
  auto* cup = Placed("Cup", row, {44, 44}, {-385, 0})->AddComponent<engine::Image>();
  cup->sprite = "cup";
  cup->gameObject().SetActive(false);
  GameObject* pic = Placed("Picture", row, {52, 52}, {-335, 0});
  auto* picImage = pic->AddComponent<engine::Image>();
  picImage->sprite = "horse_icon";
  auto* loader = pic->AddComponent<GetFbPic>();
  loader->MyPic = picImage;
  // The same sprite the image starts with, so falling back to the default looks no different from
  // a picture that has not arrived.
  loader->DefaultPic = "horse_icon";
  // Gets no image or text here, but it does take a place in the row's child order between Picture
  // and Time. Keep that order when adding children.
  Placed("Spare", row, {1, 1}, {0, 0});
  // Lies on the same spot as the stars, with the same offset and width, so showing both at once
  // would draw one over the other.
  AddText(Placed("Time", row, {150, 60}, {100, 0}), "", 28, kLight, TextAnchor::MiddleCenter);
  row->SetActive(false);
  return row;
}

// Builds the board with its five rows and buttons, and the separate notice for a sent friend
// request. The notice hangs on the canvas and not on the board, so its visibility does not depend
// on the board's.
void BuildResultBoard(GameObject* canvas, UiController* ui) {
  GameObject* result = Stretched("ResultObj", canvas);
  result->AddComponent<engine::Image>()->color = kDim;
  GameObject* board = Placed("Board", result, {1000, 620}, {0, 0});
  AddPanel(board, kPanel);
  GameObject* header = Placed("Header", board, {940, 64}, {0, -260});
  AddPanel(header, Color::FromBytes(30, 90, 50), false);
  ui->HeaderTitle =
      AddText(Stretched("Title", header), "Race results", 36, kGold, TextAnchor::MiddleCenter, engine::FontStyle::Bold);
  // Both header sprites are the same here, so switching between them does not change the header's
  // look.
  ui->RHeaderGen = ui->RHeaderTime = "panel_rounded";
  // Created without a parent, so hiding the board does not switch the sound off. It has to be
  // complete before the rows are built, because all five share its one AudioSource.
  GameObject* sound = GameObject::Create("ResultSound");
  sound->SetTag("sound");
  sound->AddComponent<engine::AudioSource>();
  AddRaceSound(sound);
  for (int i = 0; i < 5; ++i) BuildRow(board, i, sound);
  ui->GoMenu = AddButton("GoMenu", board, "Menu", {200, 64}, {-230, 260}, {0.5f, 0.5f}, ui, [ui] { ui->LeaveGame(); });
  AddButton("TryAgainBtn", board, "Race again", {240, 64}, {0, 260}, {0.5f, 0.5f}, ui, [ui] { ui->TryAgain(); });
  ui->ReMatchBtn =
      AddButton("ReMatchBtn", board, "Rematch", {200, 64}, {230, 260}, {0.5f, 0.5f}, ui, [ui] { ui->ReMatch(); });
  result->SetActive(false);
  ui->ResultObj = result;

  GameObject* request = Placed("FriendReqObj", canvas, {520, 64}, {0, -60}, {0.5f, 1});
  AddPanel(request, kPanel, false);
  AddText(Stretched("Text", request), "Friend request sent", 26, Color::white());
  request->SetActive(false);
  ui->FriendReqObj = request;
}

// Builds the panel that ends a training run and the loading cover. Both fill the canvas and start
// hidden, and the controller holds only their outermost objects, so one switch shows or hides a
// whole overlay.
void BuildOverlays(GameObject* canvas, UiController* ui) {
  GameObject* over = Stretched("GameOver", canvas);
  over->AddComponent<engine::Image>()->color = kDim;
  GameObject* box = Placed("Box", over, {620, 280}, {0, 0});
  AddPanel(box, kPanel);
  AddText(Placed("Title", box, {560, 70}, {0, -70}), "Training complete", 40, kGold, TextAnchor::MiddleCenter,
          engine::FontStyle::Bold);
  AddButton("GoMainMenu", box, "Menu", {200, 64}, {-120, 60}, {0.5f, 0.5f}, ui, [ui] { ui->GoMainMenu(); });
  AddButton("TryAgain", box, "Ride again", {220, 64}, {120, 60}, {0.5f, 0.5f}, ui, [ui] { ui->TryAgain(); });
  over->SetActive(false);
  ui->GameOver = over;

  GameObject* loading = Stretched("LoadingObj", canvas);
  loading->AddComponent<engine::Image>()->color = kDim;
  AddText(Placed("Text", loading, {600, 80}, {0, 0}), "Loading...", 44, Color::white(), TextAnchor::MiddleCenter,
          engine::FontStyle::Bold);
  loading->SetActive(false);
  ui->LoadingObj = loading;
}

}  // namespace

void BuildRaceHud(GameObject* canvas) {
  // Under the canvas, so that the scene finds the HUD's operations ("StartTimer") below it.
  GameObject* controller = GameObject::Create("RaceController", &canvas->transform());
  // Stretched over the whole canvas, so the controller's object has a proper place in the UI
  // layout although it draws nothing itself.
  controller->AddComponent<engine::RectTransform>()->SetStretch();
  auto* logic = controller->AddComponent<ControllerLogic>();
  auto* ui = controller->AddComponent<UiController>();
  controller->AddComponent<RaceInfo>();
  controller->AddComponent<MasterSwitch>();
  controller->AddComponent<RaceLeave>();

  // The builders may run only after the controller's components exist, since they write into `ui`
  // and their listeners capture `ui` and `logic`.
  BuildTopBar(canvas, ui);
  BuildCountdown(canvas, ui);
  BuildControls(canvas, ui, logic);
  BuildResultBoard(canvas, ui);
  BuildHelp(canvas, ui);
  BuildOverlays(canvas, ui);
  canvas->AddComponent<BackKey>()->onBack.AddListener(ui, [ui] {
    // The field is read at the time of the key press: with the help open, back closes just the
    // help, and a second press then leaves the race.
    if (ui->HelpScreen && ui->HelpScreen->activeSelf()) ui->OffHelp();
    else ui->LeaveGame();
  });
}

}  // namespace game
