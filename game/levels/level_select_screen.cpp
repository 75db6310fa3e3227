/*
 * Builds the selection screen as a tree of UI objects and wires it to one LevelSelect component.
 * The level buttons come from the plan list and take their look from the stored progress; clicks
 * and the back key call methods of LevelSelect. The loading screen is built hidden, and its object
 * and bar are handed to the component, which shows and fills them. LevelSelect::Start works on the
 * buttons and the bar, so they must be set by then.
 */
#include "game/levels/level_select_screen.hpp"

#include <string>

#include "engine/core/game_object.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/slider.hpp"
#include "engine/ui/text.hpp"
#include "game/ads/campaign_opener.hpp"
#include "game/core/preferences.hpp"
#include "game/levels/level_plan.hpp"
#include "game/levels/level_select.hpp"
#include "game/scenes/scene_layout.hpp"
#include "game/screens/back_key.hpp"

namespace game {

namespace {

using engine::Color;
using engine::GameObject;
using layout::Placed;
using layout::Stretched;

constexpr Color kBackground = Color::FromBytes(22, 74, 40);
constexpr Color kPanel = Color::FromBytes(14, 50, 28);
constexpr Color kOpen = Color::FromBytes(240, 190, 60);
constexpr Color kDark = Color::FromBytes(40, 28, 8);
constexpr Color kLight = Color::FromBytes(240, 230, 200);

// Makes a button with a centred bold label in a child named "Text"; BuildLevelSelect finds the
// label again by that name.
engine::Button* Button(const char* name, GameObject* parent, engine::Vector2 size, engine::Vector2 at, Color face,
                       const std::string& label, Color ink, int textSize) {
  GameObject* o = Placed(name, parent, size, at);
  layout::AddButtonFace(o, face);
  auto* b = o->AddComponent<engine::Button>();
  // The dimming is chosen by comparing the face with kOpen, so another bright face with a dark
  // label would get the dimming meant for light labels.
  layout::DimWhenDisabled(b, face == kOpen ? layout::kDimForDarkLabel : layout::kDimForLightLabel);
  layout::AddText(Stretched("Text", o), label, textSize, ink, engine::TextAnchor::MiddleCenter,
                  engine::FontStyle::Bold);
  return b;
}

}  // namespace

LevelSelect* BuildLevelSelect(GameObject& canvas) {
  GameObject* root = Stretched("LevelSelect", &canvas);
  root->AddComponent<engine::Image>()->color = kBackground;
  auto* select = root->AddComponent<LevelSelect>();
  layout::AddText(Placed("Title", root, {900, 80}, {0, -290}), "Levels", 60, Color::white(),
                  engine::TextAnchor::MiddleCenter, engine::FontStyle::Bold);
  layout::AddText(
      Placed("Hint", root, {1000, 36}, {0, -235}),
      "Complete a level to unlock the next one. Your highest level: " + std::to_string(Preferences::Instance().Level()),
      24, kLight);

  GameObject* grid = Placed("LevelGrid", root, {1120, 380}, {0, 0});
  layout::AddPanel(grid, kPanel);
  const auto& plans = LevelPlan::All();
  const int reached = Preferences::Instance().Level();
  for (size_t i = 0; i < plans.size(); ++i) {
    const int n = static_cast<int>(i) + 1;
    // Five columns 220 apart and two rows; y grows downwards. Level 8 has i = 7, so x = -440 + 220
    // * 2 = 0 and y = 95, the middle of the lower row. The outer buttons end at 440 + 98 = 538,
    // inside the panel's half width of 560. An eleventh plan would land on level 6's place, so
    // more levels need another layout.
    const float x = -440.0f + 220.0f * static_cast<float>(i % 5);
    const float y = i < 5 ? -85.0f : 95.0f;
    // Decides only the look, once, while the screen is built. LevelSelect::LockButtons decides
    // whether the button reacts, with the same rule counted from zero (i < reached); keep the two
    // in step.
    const bool open = n <= reached;
    const std::string name = "LevelButton" + std::to_string(n);
    engine::Button* b = Button(name.c_str(), grid, {196, 150}, {x, y}, open ? kOpen : Color::FromBytes(70, 86, 74),
                               std::to_string(n), open ? kDark : kLight, 54);
    // The number sits high in the button; the level's name, or the lock, under it.
    if (auto* number = b->transform().Find("Text")) {
      // Of the button's 150 units, 6 and 46 are left free, which gives the number 98 and keeps
      // room for the name below.
      if (auto* rt = number->gameObject().GetComponent<engine::RectTransform>()) rt->SetStretch({0, 6}, {0, 46});
    }
    layout::AddText(Placed("Name", &b->gameObject(), {186, 40}, {0, 42}), open ? plans[i].title : "Locked", 21,
                    open ? kDark : kLight);
    // n is captured by value, so each button keeps its own level number after the loop has moved
    // on.
    b->onClick.AddListener(select, [select, n] { select->PlayLevel(n); });
    // LockButtons takes the position in this list as the level, so the buttons must be added in
    // level order.
    select->LevelButtons.push_back(b);
  }

  engine::Button* back =
      Button("BackButton", root, {220, 64}, {-130, 280}, Color::FromBytes(60, 110, 200), "Back", Color::white(), 28);
  back->onClick.AddListener(select, [select] { select->BackBtn(); });
  engine::Button* quit =
      Button("QuitButton", root, {220, 64}, {130, 280}, Color::FromBytes(150, 50, 44), "Quit", Color::white(), 28);
  quit->onClick.AddListener(select, [select] { select->GameQuit(); });
  // The makers' other games: the promotion panel.
  engine::Button* more = Button("MoreGamesButton", root, {200, 54}, {0, 0}, Color::FromBytes(60, 110, 200),
                                "More games", Color::white(), 24);
  // Placed puts the button at the centre; the anchors move it to the top right corner, where its
  // own width of 200 leaves 130 - 100 = 30 units to the edge.
  if (auto* rt = more->gameObject().GetComponent<engine::RectTransform>()) {
    rt->SetAnchors({1, 0});
    rt->SetAnchoredPosition({-130, 50});
  }
  auto* opener = more->gameObject().AddComponent<CampaignOpener>();
  more->onClick.AddListener(opener, [opener] { opener->Open(); });
  root->AddComponent<BackKey>()->onBack.AddListener(select, [select] { select->BackBtn(); });

  GameObject* loading = Stretched("LoadScreen", root);
  loading->AddComponent<engine::Image>()->color = Color::FromBytes(10, 30, 16);
  layout::AddText(Placed("Text", loading, {600, 60}, {0, -40}), "Loading...", 40, Color::white());
  GameObject* bar = Placed("FillBar", loading, {560, 28}, {0, 30});
  layout::AddPanel(bar, Color::FromBytes(40, 70, 50), false);
  GameObject* fill = Stretched("Fill", bar, {4, 4});
  fill->AddComponent<engine::Image>()->color = kOpen;
  auto* slider = bar->AddComponent<engine::Slider>();
  // The bar only displays progress, so the player must not be able to drag it.
  slider->interactable = false;
  slider->fillRect = fill->GetComponent<engine::RectTransform>();
  loading->SetActive(false);
  select->Load_Screen = loading;
  select->FillBar = slider;
  return select;
}

}  // namespace game
