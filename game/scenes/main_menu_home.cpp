/*
 * Builds the pieces of the main menu: the home panel, the exit prompt, the rating popup and the
 * menu's sounds. Each builder creates widgets, connects them to methods of the menu controller or
 * of a component made on the spot, and stores in those objects what they have to update later. The
 * sounds need to be built first: a button gets its click sound just when a source is already
 * registered, and the settings toggles hand over their icons just when the menu already has its
 * sound script.
 */
#include "game/scenes/main_menu_home.hpp"

#include <array>
#include <utility>

#include "engine/audio/audio_source.hpp"
#include "engine/audio/sound_catalog.hpp"
#include "engine/core/world.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/text.hpp"
#include "game/login/get_fb_pic.hpp"
#include "game/menus/main_menu.hpp"
#include "game/menus/menu_ui_controller.hpp"
#include "game/menus/rate_us.hpp"
#include "game/menus/setting_script.hpp"
#include "game/menus/sound_controller.hpp"
#include "game/scenes/scene_layout.hpp"

namespace game::menu_home {

namespace {

using engine::Color;
using engine::GameObject;
using engine::TextAnchor;
using engine::Vector2;
using layout::AddPanel;
using layout::AddText;
using layout::Placed;
using layout::Stretched;

constexpr Color kGold = Color::FromBytes(250, 205, 80);
// The last value is the opacity: 240 of 255 lets a little of the background show through.
constexpr Color kBar = Color::FromBytes(10, 34, 18, 240);
constexpr Color kSecondary = Color::FromBytes(30, 88, 50);
constexpr Color kBadge = Color::FromBytes(200, 40, 40);

// Kept per World and not in a plain global, so the click source belongs to the world whose buttons
// use it. It is a Ref, which may turn out empty, so users check it before playing.
struct Statics {
  engine::Ref<engine::AudioSource> click;
};
Statics& State() { return engine::World::Current().Static<Statics>(); }

// A button with a dark face and a light label, for the ways on that are not a race.
Labelled AddSecondary(const char* name, GameObject* parent, const std::string& label, Vector2 size, Vector2 offset,
                      const engine::Component* owner, std::function<void()> action, Vector2 anchor = {0.5f, 0.5f}) {
  // AddButton does the wiring, click sound included; just the looks change here. The cast-free
  // lookup below relies on the button's face being an Image on the same object.
  Labelled b = AddButton(name, parent, label, size, offset, owner, std::move(action), anchor);
  b.button->gameObject().GetComponent<engine::Image>()->color = kSecondary;
  b.label->color = Color::white();
  b.label->fontSize = 26;
  return b;
}

// The player's bar across the top, clear of the right-hand column where the room's riders are
// listed.
void BuildPlayerBar(GameObject* panel, MenuUiController* menu) {
  // Measured from the top left corner: 900 wide around 470 spans 20 to 920, and 104 high around 64
  // spans 12 to 116.
  GameObject* bar = Placed("TopBar", panel, {900, 104}, {470, 64}, {0, 0});
  AddPanel(bar, kBar);

  GameObject* pic = Placed("MyPic", bar, {84, 84}, {-398, 0});
  AddPanel(pic, Color::FromBytes(30, 88, 50), false);
  // The picture is 74 wide in a frame of 84, which leaves a border of 5 all round.
  auto* face = Placed("Picture", pic, {74, 74}, {0, 0})->AddComponent<engine::Image>();
  // Also set as DefaultPic below, so the bar shows the same icon before a picture arrives and when
  // there is none.
  face->sprite = "horse_icon";
  auto* picture = pic->AddComponent<GetFbPic>();
  picture->MyPic = face;
  picture->DefaultPic = "horse_icon";
  menu->MyPic_script = picture;

  menu->MyName = AddText(Placed("MyName", bar, {340, 42}, {-165, -20}), "", 30, Color::white(), TextAnchor::MiddleLeft,
                         engine::FontStyle::Bold);
  // A name can be longer than its 340 wide field; it is cut with dots and does not run into the
  // coin.
  menu->MyName->ellipsis = true;
  GameObject* level = Placed("LevelBadge", bar, {100, 34}, {-285, 24});
  AddPanel(level, kGold, false);
  // A starting text, there until the menu writes the real level.
  menu->LevelText = AddText(Stretched("LevelText", level), "Lv. 1", 22, kButtonText, TextAnchor::MiddleCenter,
                            engine::FontStyle::Bold);
  GameObject* stars = Placed("StarsObj", bar, {170, 32}, {-135, 24});
  // Steps of 34 from -68 give -68, -34, 0, 34 and 68, which centres five stars in the 170 wide
  // row. Another kStars needs another starting offset and width.
  for (int s = 0; s < MenuUiController::kStars; ++s) {
    auto* star = Placed(("Star" + std::to_string(s)).c_str(), stars, {30, 30}, {-68.0f + 34.0f * s, 0})
                     ->AddComponent<engine::Image>();
    star->sprite = "star_empty";
    star->color = kGold;
  }
  // The menu receives the row, not the single stars, so their order as children is what tells them
  // apart.
  menu->StarsObj = stars;

  Placed("Coin", bar, {50, 50}, {150, 0})->AddComponent<engine::Image>()->sprite = "coin";
  menu->CashText = AddText(Placed("CashText", bar, {230, 48}, {300, 0}), "0", 36, kGold, TextAnchor::MiddleLeft,
                           engine::FontStyle::Bold);
}

// Friends and settings in the bottom left corner; the sound and music toggles slide out to the
// right of the settings button one after the other.
void BuildCornerButtons(GameObject* panel, MenuUiController* menu) {
  auto friends = AddSecondary("FriendsButton", panel, "Friends", {170, 56}, {105, -44}, menu,
                              [menu] { menu->ShowFriends(); }, {0, 1});
  // The button reaches 85 to the side and 28 up from its centre, so this offset sets the badge on
  // its upper edge near the right corner.
  GameObject* badge = Placed("FriendBadge", &friends.button->gameObject(), {52, 34}, {72, -28});
  AddPanel(badge, kBadge, false);
  menu->FrndStatus = AddText(Stretched("FrndStatus", badge), "0", 20, Color::white(), TextAnchor::MiddleCenter,
                             engine::FontStyle::Bold);
  AddSecondary("SettingsButton", panel, "Settings", {170, 56}, {290, -44}, menu, [menu] { menu->showsettingobj(); },
               {0, 1});

  // On the lobby, not the panel: it stays up over a panel opened meanwhile, until closed.
  GameObject* flyOut = Stretched("SettingObj", &panel->transform().parent()->gameObject());
  auto* script = flyOut->AddComponent<settingScript>();
  const Vector2 home{290, -44};  // behind the settings button
  // The three markers are 1 by 1 and draw nothing; they just hold the positions between which the
  // toggles travel.
  script->OffBTnPosi = Placed("OffBTnPosi", flyOut, {1, 1}, home, {0, 1});
  // A toggle is 190 wide, so steps of 205 leave a gap of 15 between the two when they are out.
  script->soundBtnPosi = Placed("soundBtnPosi", flyOut, {1, 1}, {home.x + 205, home.y}, {0, 1});
  script->musicBtnPosi = Placed("musicBtnPosi", flyOut, {1, 1}, {home.x + 410, home.y}, {0, 1});
  // The helper captures by reference, which is fine as it is used just within this function. The
  // click listener gets `action` by value, so it holds nothing that ends with this call.
  auto toggle = [&](const char* name, const char* label, const char* icon, auto action) {
    GameObject* b = Placed(name, flyOut, {190, 60}, home, {0, 1});
    AddPanel(b, kBar);
    // Connected directly and not through AddButton, so the shared click sound is not attached
    // here.
    b->AddComponent<engine::Button>()->onClick.AddListener(menu, action);
    auto* image = Placed("Icon", b, {44, 44}, {-58, 0})->AddComponent<engine::Image>();
    image->sprite = icon;
    AddText(Placed("Text", b, {110, 44}, {30, 0}), label, 26, Color::white(), TextAnchor::MiddleLeft,
            engine::FontStyle::Bold);
    // Hidden at the home position behind the settings button, where the slide begins.
    b->SetActive(false);
    return std::pair{b, image};
  };
  // The sound script is looked up at each press, so a toggle pressed without one does nothing.
  auto [sound, soundIcon] = toggle("SoundBtn", "Sound", "sound_on", [menu] {
    if (auto* s = menu->sound_script.get()) s->CheckSound();
  });
  auto [music, musicIcon] = toggle("MusicBtn", "Music", "music_on", [menu] {
    if (auto* s = menu->sound_script.get()) s->CheckMusic();
  });
  script->SoundBtn = sound;
  script->MusicBtn = music;
  flyOut->SetActive(false);
  menu->SettingObj = flyOut;
  // Without a sound script at this moment the icons are not linked, and nothing here tries again
  // later.
  if (auto* faces = menu->sound_script.get()) {
    faces->SoundBtn = soundIcon;
    faces->MusicBtn = musicIcon;
  }
}

void BuildModes(GameObject* panel, MenuUiController* menu) {
  AddText(Placed("Title", panel, {900, 96}, {0, -205}), "Gallopra", 84, Color::white(), TextAnchor::MiddleCenter,
          engine::FontStyle::Bold);
  AddText(Placed("ModeHeader", panel, {900, 40}, {0, -135}), "Choose a race", 30, kLight);
  // A row holds everything in which the three race buttons differ, including the menu method to
  // call, so another race is one more row and a look at the spacing.
  struct Mode {
    const char* name;
    const char* label;
    const char* line;
    float x;
    void (MenuUiController::*start)();
  } modes[] = {{"HurdleButton", "Hurdle race", "Jump the hurdles", -370, &MenuUiController::NationHuntMode},
               {"TimeTrialButton", "Time trial", "Beat the clock", 0, &MenuUiController::TimeTrailMode},
               {"FlatRaceButton", "Flat race", "Pure speed", 370, &MenuUiController::FlatRaceMode}};
  for (const Mode& m : modes) {
    // Copied out of the row so that the listener owns the method pointer; the table itself is gone
    // when this function returns.
    auto start = m.start;
    // The buttons are 340 wide and 370 apart, which leaves gaps of 30.
    Labelled b = AddButton(m.name, panel, m.label, {340, 130}, {m.x, -20}, menu, [menu, start] { (menu->*start)(); });
    b.label->fontSize = 36;
    // Stretched anew with an inset of 40, so the label makes room for the small line placed 30
    // below the button's centre.
    b.label->gameObject().GetComponent<engine::RectTransform>()->SetStretch({0, 0}, {0, 40});
    AddText(Placed("Line", &b.button->gameObject(), {300, 34}, {0, 30}), m.line, 24, kButtonText);
  }
  // The number of riders, the fee and the winners are plain text here, so a change of the race
  // rules has to be repeated in this line.
  AddText(Placed("EntryHint", panel, {900, 34}, {0, 75}),
          "Up to five riders. Entry from 200 coins; the first four share the pot.", 24, kLight);
}

void BuildWaysOn(GameObject* panel, MenuUiController* menu) {
  // The five buttons share this height; they are 200 wide and 220 apart, from -440 to 440, so the
  // row is centred with gaps of 20.
  const float y = 170;
  AddSecondary("TrainingButton", panel, "Training", {200, 70}, {-440, y}, menu, [menu] { menu->TraningMode(); });
  AddSecondary("LevelsButton", panel, "Levels", {200, 70}, {-220, y}, menu, [menu] { menu->LevelMode(); });
  AddSecondary("ShopButton", panel, "Shop", {200, 70}, {0, y}, menu, [menu] { menu->OnShopObj(); });
  // Rooms and Logout belong to this component and not to the menu controller, so it is also the
  // owner of their listeners.
  auto* mainMenu = panel->AddComponent<MainMenu>();
  auto rooms =
      AddSecondary("RoomButton", panel, "Rooms", {200, 70}, {220, y}, mainMenu, [mainMenu] { mainMenu->Rooms(); });
  // For Rooms both the button and its label are handed over, for Logout further down just the
  // label.
  mainMenu->RoomButton = rooms.button;
  mainMenu->RoomButtonText = rooms.label;
  AddSecondary("WatchVideoButton", panel, "Free coins", {200, 70}, {440, y}, menu, [menu] { menu->WatchVideo(); });

  // Measured from the bottom right corner, with the same distances of 105 and 290 that Friends and
  // Settings have on the left.
  auto logout = AddSecondary("LogoutButton", panel, "Logout", {170, 56}, {-290, -44}, mainMenu,
                             [mainMenu] { mainMenu->Logout(); }, {1, 1});
  mainMenu->LogoutButtonText = logout.label;
  AddSecondary("QuitButton", panel, "Quit", {170, 56}, {-105, -44}, menu, [menu] { menu->Exit(); }, {1, 1});
}

}  // namespace

// Takes effect for buttons built from now on; those already built keep the source they found, or
// none. After a null source, new buttons stay silent.
void SetClickSound(engine::AudioSource* source) { State().click = source; }

Labelled AddButton(const char* name, GameObject* parent, const std::string& label, Vector2 size, Vector2 offset,
                   const engine::Component* owner, std::function<void()> action, Vector2 anchor) {
  GameObject* o = Placed(name, parent, size, offset, anchor);
  layout::AddButtonFace(o, kButton);
  auto* button = o->AddComponent<engine::Button>();
  layout::DimWhenDisabled(button, layout::kDimForDarkLabel);
  // Looked up once, while the button is built. With no source registered the button gets its
  // action alone.
  if (auto* click = State().click.get()) {
    engine::Ref<engine::AudioSource> source = click;
    button->onClick.AddListener(click, [source] {
      // The Ref is checked at each press, so a button that outlives its sound source skips the
      // sound and still runs its action.
      if (auto* s = source.get()) s->Play();
    });
  }
  button->onClick.AddListener(owner, std::move(action));
  engine::Text* text =
      AddText(Stretched("Text", o), label, 28, kButtonText, TextAnchor::MiddleCenter, engine::FontStyle::Bold);
  // Both parts are returned so that callers can restyle the label or add to the face, as
  // AddSecondary and BuildModes do.
  return {button, text};
}

// `lobby` must be a real object: the settings fly-out is attached to the panel's parent, which is
// reached without a check.
GameObject* BuildHomePanel(GameObject* lobby, MenuUiController* menu) {
  GameObject* panel = Stretched("MainMenuPanel", lobby);
  menu->MenuObj = panel;
  BuildModes(panel, menu);
  BuildWaysOn(panel, menu);
  BuildPlayerBar(panel, menu);
  BuildCornerButtons(panel, menu);
  return panel;
}

// A dimmed layer over the whole lobby, hidden until the menu opens it through ExitObj. Both
// answers go to the menu, so closing the prompt is its task as well.
void BuildExitPrompt(GameObject* lobby, MenuUiController* menu) {
  GameObject* prompt = Stretched("ExitObj", lobby);
  prompt->AddComponent<engine::Image>()->color = kDim;
  GameObject* box = Placed("Box", prompt, {600, 260}, {0, 0});
  AddPanel(box, kNoticePanel);
  AddText(Placed("Message", box, {540, 60}, {0, -60}), "Leave Gallopra?", 38, Color::white(), TextAnchor::MiddleCenter,
          engine::FontStyle::Bold);
  AddButton("YesButton", box, "Yes", {200, 68}, {-120, 60}, menu, [menu] { menu->Yes(); });
  AddButton("NoButton", box, "No", {200, 68}, {120, 60}, menu, [menu] { menu->No(); });
  prompt->SetActive(false);
  menu->ExitObj = prompt;
}

void BuildRatingPopup(GameObject* canvas) {
  // RateUs sits on this holder, which stays active, while the popup below it is hidden; the
  // component can therefore open the popup itself. The holder is created by hand, so it needs its
  // own stretched RectTransform.
  GameObject* holder = GameObject::Create("RateUs", &canvas->transform());
  holder->AddComponent<engine::RectTransform>()->SetStretch();
  auto* rate = holder->AddComponent<RateUs>();
  GameObject* popup = Stretched("RateusObj", holder);
  popup->AddComponent<engine::Image>()->color = kDim;
  GameObject* box = Placed("Box", popup, {720, 470}, {0, 0});
  AddPanel(box, kNoticePanel);
  // The five stars come first among the box's children.
  std::array<void (RateUs::*)(), 5> pick = {&RateUs::RateOne, &RateUs::RateTwo, &RateUs::RateThree, &RateUs::RateFour,
                                            &RateUs::RateFive};
  // Star s stands at -180 + 90 * s, so the first is at -180, the third at 0 and the fifth at 180,
  // with gaps of 14. Its name counts from 1: index 0 is "RateStar1" and calls RateOne.
  for (int s = 0; s < 5; ++s) {
    GameObject* star = Placed(("RateStar" + std::to_string(s + 1)).c_str(), box, {76, 76}, {-180.0f + 90.0f * s, -70});
    auto* image = star->AddComponent<engine::Image>();
    image->sprite = "star_empty";
    image->color = kGold;
    // Copied to a local so the listener holds the method pointer by value, as `pick` ends with
    // this function.
    auto f = pick[static_cast<size_t>(s)];
    star->AddComponent<engine::Button>()->onClick.AddListener(rate, [rate, f] { (rate->*f)(); });
  }
  AddText(Placed("Title", box, {660, 50}, {0, -190}), "Enjoying Gallopra?", 38, Color::white(),
          TextAnchor::MiddleCenter, engine::FontStyle::Bold);
  rate->InfoText =
      AddText(Placed("InfoText", box, {660, 40}, {0, -135}), "How many stars would you give us?", 24, kLight);
  auto* face = Placed("Emoji", box, {84, 84}, {-80, 40})->AddComponent<engine::Image>();
  face->sprite = "circle";
  // Eyes and a mouth over the tinted disc.
  constexpr Color kFeature = Color::FromBytes(40, 28, 8);
  for (float x : {-16.0f, 16.0f}) {
    auto* eye = Placed("Eye", &face->gameObject(), {12, 14}, {x, -12})->AddComponent<engine::Image>();
    eye->sprite = "circle";
    eye->color = kFeature;
  }
  Placed("Mouth", &face->gameObject(), {36, 7}, {0, 18})->AddComponent<engine::Image>()->color = kFeature;
  rate->Emoji = face;
  // All five ratings use the same disc; the colour and the word, taken from the same index in the
  // two lists below, make the difference. Index 0 is the lowest rating.
  rate->EmojisArr.fill("circle");
  rate->EmojiColors = {Color::FromBytes(220, 70, 60), Color::FromBytes(235, 130, 60), Color::FromBytes(240, 200, 70),
                       Color::FromBytes(150, 210, 90), Color::FromBytes(90, 200, 110)};
  rate->EmojiWords = {"Awful", "Poor", "Okay", "Good", "Great!"};
  // The caption is a child of the face, like the eyes and the mouth, so hiding the face hides all
  // of them.
  rate->EmojiCaption = AddText(Placed("Caption", &face->gameObject(), {200, 44}, {165, 0}), "", 32, Color::white(),
                               TextAnchor::MiddleLeft, engine::FontStyle::Bold);
  face->gameObject().SetActive(false);
  // Submit at 130 and Cancel_Left at -130 form a pair with a gap of 40. Cancel_Center lies between
  // them and overlaps both, so it fits on screen just while the pair is hidden.
  rate->SubmitBtnObj = &AddButton("SubmitBtn", box, "Submit", {220, 68}, {130, 170}, rate, [rate] {
                          rate->SubmitBtn();
                        }).button->gameObject();
  rate->Cancel_Center = &AddButton("Cancel_Center", box, "Not now", {220, 68}, {0, 170}, rate, [rate] {
                           rate->CancelBtn();
                         }).button->gameObject();
  rate->Cancel_Left = &AddButton("Cancel_Left", box, "Not now", {220, 68}, {-130, 170}, rate, [rate] {
                         rate->CancelBtn();
                       }).button->gameObject();
  popup->SetActive(false);
  rate->RateusObj = popup;
}

// Each sound gets a child object with its own source, so a click does not cut off the music or the
// coin. The parent carries the tag "sound", by which it can be found.
void BuildMenuSound(MenuUiController* menu) {
  GameObject* o = GameObject::Create("MenuSound");
  o->SetTag("sound");
  auto* sound = o->AddComponent<SoundController>();
  auto source = [o](const char* name, const char* clip, bool loop) {
    auto* s = GameObject::Create(name, &o->transform())->AddComponent<engine::AudioSource>();
    s->clip = engine::SoundCatalog::Clip(clip);
    s->loop = loop;
    return s;
  };
  // The music is the one source that loops; the click and the coin play once for each call.
  sound->BgMenuSound = source("BgMenuSound", "menu_music", true);
  sound->BtnMenuSound = source("BtnMenuSound", "click", false);
  sound->GenMenuSound = source("GenMenuSound", "coin", false);
  // The same clip as in GenMenuSound, given here as a bare clip without a source.
  sound->coinsfx = engine::SoundCatalog::Clip("coin");
  menu->sound_script = sound;
  // From here on AddButton finds a click source; buttons made before this call have none.
  SetClickSound(sound->BtnMenuSound.get());
}

}  // namespace game::menu_home
