/*
 * Builds the horse shop inside the menu's canvas and switches between shop and menu.
 * BuildShopPanel creates the panel, a separate 3D stage with the horses, and the message for too
 * few coins, and hands their parts to one ShopHorseSelection, whose methods the buttons call. It
 * also records the panel and the menu object in per-world storage, where ShowShop and HideShop
 * find them. BuildShopPanel therefore has to run first; until then both functions do nothing.
 */
#include "game/scenes/shop_panel.hpp"

#include <string>
#include <string_view>

#include "engine/core/game_object.hpp"
#include "engine/core/transform.hpp"
#include "engine/core/world.hpp"
#include "engine/graphics/camera.hpp"
#include "engine/graphics/light.hpp"
#include "engine/graphics/mesh_builder.hpp"
#include "engine/graphics/mesh_renderer.hpp"
#include "engine/graphics/primitives.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/text.hpp"
#include "game/menus/horse_catalogue.hpp"
#include "game/menus/horse_shop_manager.hpp"
#include "game/menus/shop_horse_selection.hpp"
#include "game/scenes/race_horses.hpp"
#include "game/scenes/scene_layout.hpp"
#include "game/screens/back_key.hpp"

namespace game {

namespace {

using engine::Color;
using engine::GameObject;
using engine::Vector2;
using layout::AddPanel;
using layout::AddText;
using layout::Placed;
using layout::Stretched;

constexpr Color kPanel = Color::FromBytes(12, 40, 22, 235);
constexpr Color kButton = Color::FromBytes(240, 190, 60);
constexpr Color kButtonText = Color::FromBytes(40, 28, 8);
constexpr Color kLight = Color::FromBytes(240, 230, 200);
constexpr Color kSelected = Color::FromBytes(120, 220, 120);
constexpr Color kSky = Color::FromBytes(24, 70, 44);

// The horses' names and price labels (scene data).
constexpr const char* kNames[HorseCatalogue::Count] = {"Bay Breeze",  "Copper Dash",  "Midnight",
                                                       "Silver Mist", "Golden Sun",   "Desert Wind",
                                                       "Snow Queen",  "Dark Thunder", "Royal Dapple"};
// Entry i of both lists belongs to horse i. A lac is 100,000, so "80.00 Lac" reads as 8,000,000. A
// higher Count needs a new entry in both lists, since a missing one would be a null pointer when
// the panel copies them.
constexpr const char* kPrices[HorseCatalogue::Count] = {"FREE",     "1,000",     "10,000",    "50,000",   "1.00 Lac",
                                                        "5.00 Lac", "10.00 Lac", "50.00 Lac", "80.00 Lac"};

// The objects the Shop and Back buttons switch; one set per world (the menu scene's).
struct ShopObjects {
  engine::Ref<GameObject> panel;
  engine::Ref<GameObject> menu;
};
ShopObjects& Objects() { return engine::World::Current().Static<ShopObjects>(); }

// Searches depth first: a child is tested, then everything below it, before its next sibling, so
// the first match in that order wins when a name occurs twice. The starting transform itself is
// not tested, and the result is null when nothing matches.
GameObject* FindBelow(engine::Transform& t, std::string_view name) {
  for (int i = 0; i < t.childCount(); ++i) {
    GameObject& child = t.GetChild(i)->gameObject();
    if (child.name() == name) return &child;
    if (GameObject* found = FindBelow(child.transform(), name)) return found;
  }
  return nullptr;
}

// Makes a placed button with the shop's face and a bold label that fills it. The click listener is
// registered under `owner`, which may be null, as for the message's OK button. The action is
// stored for later clicks, so it must capture by value, not refer to locals of the building
// function.
template <class Action>
GameObject* AddButton(const char* name, GameObject* parent, const std::string& label, Vector2 size, Vector2 offset,
                      const engine::Component* owner, Action action, int fontSize = 30) {
  GameObject* o = Placed(name, parent, size, offset);
  layout::AddButtonFace(o, kButton);
  auto* button = o->AddComponent<engine::Button>();
  layout::DimWhenDisabled(button, layout::kDimForDarkLabel);
  button->onClick.AddListener(owner, action);
  AddText(Stretched("Text", o), label, fontSize, kButtonText, engine::TextAnchor::MiddleCenter,
          engine::FontStyle::Bold);
  return o;
}

// A row of five star images under a label.
GameObject* StarRow(const char* name, const char* label, GameObject* parent, float y) {
  AddText(Placed((std::string(name) + "Label").c_str(), parent, {150, 44}, {-100, y}), label, 26, kLight,
          engine::TextAnchor::MiddleLeft, engine::FontStyle::Bold);
  // Label and stars share a line without touching: the label spans x -175 to -25, the row -20 to
  // 180. Star centres run from -80 to 80 in steps of 40, which leaves 4 between stars 36 wide.
  GameObject* row = Placed(name, parent, {200, 40}, {80, y});
  for (int i = 0; i < 5; ++i) {
    auto* star =
        Placed("Star", row, {36, 36}, {-80.0f + 40.0f * static_cast<float>(i), 0})->AddComponent<engine::Image>();
    // Every star starts empty; the caller keeps the row object, whose children are the stars from
    // left to right.
    star->sprite = "star_empty";
    star->color = Color::FromBytes(255, 210, 60);
    star->raycastTarget = false;
  }
  return row;
}

// The stage: a camera and a light over a round stand with the nine horses on it.
GameObject* BuildStage(ShopHorseSelection* shop) {
  GameObject* stage = GameObject::Create("HorseSelEnvObj");
  auto* cameraObject = GameObject::Create("ShopCamera", &stage->transform());
  // The horse stands left of the screen's centre, beside the information panel.
  cameraObject->transform().SetLocalPosition({-1.2f, 1.75f, 4.6f});
  // Turned by 180 degrees, the camera at z = 4.6 looks back along -z and has world -x on its
  // right. Seen from x = -1.2, the stand at x = 0 is therefore on its left. The 8 degrees tilt the
  // view down.
  cameraObject->transform().SetLocalEulerAngles({8, 180, 0});
  auto* camera = cameraObject->AddComponent<engine::Camera>();
  camera->depth = 5;
  camera->fieldOfView = 50;
  camera->backgroundColor = kSky;
  auto* sun = GameObject::Create("ShopLight", &stage->transform());
  sun->transform().SetLocalEulerAngles({40, 150, 0});
  auto* light = sun->AddComponent<engine::Light>();
  light->intensity = 1.1f;
  light->ambientColor = {0.5f, 0.5f, 0.52f, 1};

  const engine::Mesh box = engine::Primitives::Build(engine::PrimitiveType::Box);
  const engine::Mesh ball = engine::Primitives::Build(engine::PrimitiveType::Sphere);
  engine::MeshBuilder floor;
  // The top of the floor lies at -0.06 + 0.05 = -0.01, just under the stand's origin.
  floor.Add(box, {0, -0.06f, 0}, engine::Quaternion::identity(), {40, 0.1f, 40});
  GameObject::Create("Floor", &stage->transform())
      ->AddComponent<engine::MeshRenderer>(floor.Build(), Color::FromBytes(34, 96, 52));

  // The disc and all the horses hang below this one object, so turning it turns whichever horse is
  // shown.
  GameObject* stand = GameObject::Create("Stand", &stage->transform());
  stand->transform().SetLocalEulerAngles({0, 70, 0});  // the horse shows its side, head to the left
  engine::MeshBuilder disc;
  disc.Add(ball, {0, 0, 0}, engine::Quaternion::identity(), {3.4f, 0.14f, 3.4f});
  GameObject::Create("Disc", &stand->transform())
      ->AddComponent<engine::MeshRenderer>(disc.Build(), Color::FromBytes(214, 190, 140));
  // All the horses stand on the same spot, so just one may be active at a time; horse 0 is at the
  // start. They are pushed in catalogue order, which makes an index into HorsesObj the horse's
  // catalogue index.
  for (int32_t i = 0; i < HorseCatalogue::Count; ++i) {
    GameObject* horse = BuildShowHorse("ShopHorse" + std::to_string(i), &stand->transform(), i);
    horse->transform().SetLocalPosition({0, 0.05f, 0});
    horse->SetActive(i == 0);
    shop->HorsesObj.push_back(horse);
  }
  shop->stand = stand;
  // Off from the start, or the shop's camera and light would already act while the menu is up.
  stage->SetActive(false);
  return stage;
}

// Covers the whole panel with a half-transparent black and puts the message box on top. The OK
// button and the back key share one action that hides the message again.
GameObject* BuildCashErr(GameObject* panel) {
  GameObject* cashErr = Stretched("CashErrObj", panel);
  cashErr->AddComponent<engine::Image>()->color = Color::FromBytes(0, 0, 0, 150);
  GameObject* box = Placed("Box", cashErr, {640, 260}, {0, 0});
  AddPanel(box, Color::FromBytes(12, 40, 22));
  AddText(Placed("Message", box, {580, 120}, {0, -50}), "Not enough coins for this horse.", 32);
  // The pointer is captured by value because the action runs long after this function has
  // returned.
  auto hide = [cashErr] { cashErr->SetActive(false); };
  AddButton("CashErrOk", box, "OK", {200, 68}, {0, 70}, nullptr, hide);
  // The back key handler sits on the message object itself, so it is switched on and off together
  // with the message.
  cashErr->AddComponent<BackKey>()->onBack.AddListener(hide);
  cashErr->SetActive(false);
  return cashErr;
}

}  // namespace

// Swaps the menu for the shop. If the menu was not found when the panel was built, only the panel
// is switched.
void ShowShop() {
  ShopObjects& o = Objects();
  if (!o.panel) return;
  if (auto* menu = o.menu.get()) menu->SetActive(false);
  o.panel->SetActive(true);
}

// The reverse of ShowShop, run by the Back button: the panel goes off before the menu comes back,
// so the two are not up together.
void HideShop() {
  ShopObjects& o = Objects();
  if (!o.panel) return;
  o.panel->SetActive(false);
  if (auto* menu = o.menu.get()) menu->SetActive(true);
}

// Expects the canvas to hold its background and menu already, and the MenuUiController object to
// exist, because they are looked up once, here. The panel is left hidden for ShowShop to open.
void BuildShopPanel(GameObject& canvas) {
  GameObject::Create("HorseShopManager")->AddComponent<HorseShopManager>();

  GameObject* panel = Stretched("ShopPanel", &canvas);
  auto* shop = panel->AddComponent<ShopHorseSelection>();
  // Children 0 to 5: the drag area under everything, then buy, select, the selected mark, previous
  // and next.
  GameObject* drag = Placed("DragArea", panel, {760, 470}, {-190, 10});
  auto* dragImage = drag->AddComponent<engine::Image>();
  // Fully transparent: the image gives the drag a surface and is not meant to be seen.
  dragImage->color = Color(0, 0, 0, 0);
  shop->dragArea = dragImage;
  // Buy, select and the selected mark have the same size and place, so they are alternatives: with
  // more than one active, the later child would cover the earlier.
  shop->BuyBtn = AddButton("BuyButton", panel, "BUY", {300, 84}, {-190, 290}, shop, [shop] { shop->BuyBtnpress(); });
  shop->SelectBtn =
      AddButton("SelectButton", panel, "SELECT", {300, 84}, {-190, 290}, shop, [shop] { shop->SelectedItem(); });
  GameObject* mark = Placed("SelectedMark", panel, {300, 84}, {-190, 290});
  // The mark is no button, so it does not catch the pointer.
  AddPanel(mark, Color::FromBytes(12, 40, 22, 220), false);
  AddText(Stretched("Text", mark), "SELECTED", 32, kSelected, engine::TextAnchor::MiddleCenter,
          engine::FontStyle::Bold);
  shop->SelectedMark = mark;
  shop->PrevBtn = AddButton(
      "PrevButton", panel, "<", {90, 130}, {-560, 10}, shop, [shop] { shop->prevbtn(); }, 56);
  shop->NextBtn = AddButton(
      "NextButton", panel, ">", {90, 130}, {180, 10}, shop, [shop] { shop->nextbtn(); }, 56);

  AddText(Placed("Title", panel, {500, 60}, {-190, -320}), "HORSE SHOP", 44, Color::white(),
          engine::TextAnchor::MiddleCenter, engine::FontStyle::Bold);
  AddButton("ShopBackButton", panel, "Back", {180, 64}, {-530, -315}, shop, [] { HideShop(); });

  // The information panel on the right.
  GameObject* info = Placed("InfoPanel", panel, {420, 470}, {410, 10});
  AddPanel(info, kPanel);
  shop->HorseNameText = AddText(Placed("HorseNameText", info, {380, 60}, {0, -185}), "", 40, Color::white(),
                                engine::TextAnchor::MiddleCenter, engine::FontStyle::Bold);
  shop->HorsePriceHeaderText = AddText(Placed("HorsePriceHeaderText", info, {170, 50}, {-100, -115}), "PRICE :", 30,
                                       kLight, engine::TextAnchor::MiddleLeft, engine::FontStyle::Bold);
  shop->HorsePriceText = AddText(Placed("HorsePriceText", info, {220, 50}, {85, -115}), "", 32, Color::white(),
                                 engine::TextAnchor::MiddleLeft, engine::FontStyle::Bold);
  shop->SpeedStarts = StarRow("SpeedStarts", "SPEED", info, -35);
  shop->PowerStarts = StarRow("PowerStarts", "POWER", info, 35);
  shop->ControlStarts = StarRow("ControlStarts", "CONTROL", info, 105);
  AddText(Placed("DragHint", info, {380, 40}, {0, 190}), "Drag the horse to turn it", 22, kLight);
  shop->StatusText =
      AddText(Placed("StatusText", panel, {600, 44}, {-190, 222}), "", 28, Color::FromBytes(255, 230, 120),
              engine::TextAnchor::MiddleCenter, engine::FontStyle::Bold);

  for (const char* n : kNames) shop->HorseNameArr.emplace_back(n);
  for (const char* p : kPrices) shop->HorsePriceArr.emplace_back(p);
  // Made after the panel's other children, so that the message and its dark cover lie over all of
  // them.
  shop->CashErrObj = BuildCashErr(panel);
  shop->stage = BuildStage(shop);
  shop->backdrop = FindBelow(canvas.transform(), "Background");
  shop->menuUiscript = GameObject::Find("MenuUiController");

  ShopObjects& objects = Objects();
  objects.panel = panel;
  // The menu may go by either name; MainMenuPanel is tried only when there is no MenuObj. With
  // neither, the reference stays empty, which ShowShop and HideShop allow for.
  objects.menu = FindBelow(canvas.transform(), "MenuObj");
  if (!objects.menu) objects.menu = FindBelow(canvas.transform(), "MainMenuPanel");
  panel->SetActive(false);
}

}  // namespace game
