/*
 * Builds a fixed demonstration scene in code: a camera, a sun, primitive shapes, a horse and dust
 * to the right, and a UI panel on the left with samples of the widgets. Small helpers stack up:
 * Place and Fill make rectangles, Label and Picture give them something to show, and MakeButton
 * and MakeField combine these into widgets. Marks lists points on the result with the colour found
 * there. It repeats the layout numbers by hand, so moving or recolouring a listed element means
 * changing its mark as well. BuildPrimitiveHorse does not depend on the rest of the scene.
 */
#include "render/gallery/gallery_scene.hpp"

#include <memory>

#include "engine/core/game_object.hpp"
#include "engine/graphics/camera.hpp"
#include "engine/graphics/light.hpp"
#include "engine/graphics/mesh_builder.hpp"
#include "engine/graphics/mesh_renderer.hpp"
#include "engine/graphics/particle_system.hpp"
#include "engine/graphics/primitives.hpp"
#include "engine/graphics/texture.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/input_field.hpp"
#include "engine/ui/raw_image.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/slider.hpp"
#include "engine/ui/text.hpp"

namespace render {

namespace {

using engine::Color;
using engine::GameObject;
using engine::Image;
using engine::PrimitiveType;
using engine::Quaternion;
using engine::Text;
using engine::TextAnchor;
using engine::Vector2;
using engine::Vector3;

const Color kPanel{0.10f, 0.12f, 0.16f, 0.88f};
// kStar, kCircle, kCheck and kButton colour both the elements and their entries in Marks, so one
// edit reaches both. The checker cells, the sky and the needle use literals that Marks repeats.
const Color kStar{1.0f, 0.85f, 0.10f, 1};
const Color kCircle{0.90f, 0.20f, 0.20f, 1};
const Color kCheck{0.25f, 0.80f, 0.35f, 1};
const Color kButton{0.20f, 0.45f, 0.85f, 1};
const Color kRedBox{0.85f, 0.15f, 0.12f, 1};

// An element with its top-left corner at `pos` (canvas units, from the parent's top-left) and `size`.
GameObject* Place(const char* name, GameObject* parent, Vector2 pos, Vector2 size) {
  GameObject* o = GameObject::Create(name, &parent->transform());
  auto* rt = o->AddComponent<engine::RectTransform>();
  // Anchor and pivot are the same corner, so pos is a plain corner-to-corner offset and sizeDelta
  // is the full size. The gauge needle later changes its pivot and therefore needs a new position.
  rt->SetAnchors({0, 0});
  rt->pivot = {0, 0};
  rt->sizeDelta = size;
  rt->SetAnchoredPosition(pos);
  return o;
}

// Stretches an element over its parent, leaving `inset` free on each side: in a 176 x 40 field,
// {12, 4} leaves 152 x 32. The default covers the parent completely.
GameObject* Fill(const char* name, GameObject* parent, Vector2 inset = {}) {
  GameObject* o = GameObject::Create(name, &parent->transform());
  o->AddComponent<engine::RectTransform>()->SetStretch(inset, inset);
  return o;
}

// Adds text to an object that already has its rectangle, so the caller chooses Place or Fill
// first. The component is returned because MakeField has to hand it to the input field.
Text* Label(GameObject* o, const std::string& s, int size, Color c = Color::white(),
            TextAnchor align = TextAnchor::MiddleLeft, engine::FontStyle style = engine::FontStyle::Normal) {
  auto* t = o->AddComponent<Text>();
  t->text = s;
  t->fontSize = size;
  t->color = c;
  t->alignment = align;
  t->fontStyle = style;
  return t;
}

// Returns the Image so that a caller can finish it: the Filled bar still needs its fillAmount.
Image* Picture(GameObject* o, const char* sprite, Color c, Image::Type type = Image::Type::Simple) {
  auto* img = o->AddComponent<Image>();
  img->sprite = sprite;
  img->color = c;
  img->type = type;
  return img;
}

// The heading's text is also its object's name. "Slider" is therefore the name of two children of
// the panel, the heading and the slider itself, and a look-up by name has to allow for both.
void Heading(GameObject* panel, const char* text, float y) {
  Label(Place(text, panel, {24, y}, {560, 22}), text, 16, {0.65f, 0.75f, 0.9f, 1}, TextAnchor::MiddleLeft,
        engine::FontStyle::Bold);
}

// `normal` is the tint at rest, multiplied into nothing here but handed to the Button, so a caller
// can make a button wear another state's look. The picture sits on the button's own object and the
// caption on a stretched child, since each carries its own graphic.
engine::Button* MakeButton(GameObject* panel, const char* name, const char* caption, Vector2 pos, bool interactable,
                           Color normal) {
  GameObject* b = Place(name, panel, pos, {130, 48});
  Picture(b, "button", kButton, Image::Type::Sliced);
  auto* button = b->AddComponent<engine::Button>();
  button->interactable = interactable;
  button->colors.normalColor = normal;
  // BuildUi repeats this colour and the pressed one for its Hovered and Pressed samples; change
  // them together. The disabled colour is left at the Button's default.
  button->colors.highlightedColor = {1.0f, 0.95f, 0.6f, 1};
  button->colors.pressedColor = {0.55f, 0.55f, 0.6f, 1};
  Label(Fill("Label", b), caption, 18, Color::white(), TextAnchor::MiddleCenter, engine::FontStyle::Bold);
  return button;
}

engine::InputField* MakeField(GameObject* panel, const char* name, Vector2 pos, const char* placeholderText,
                              const char* text, bool password) {
  GameObject* f = Place(name, panel, pos, {176, 40});
  Picture(f, "panel_rounded", Color::white(), Image::Type::Sliced);
  auto* field = f->AddComponent<engine::InputField>();
  if (password) field->contentType = engine::InputField::ContentType::Password;
  GameObject* ph = Fill("Placeholder", f, {12, 4});
  field->placeholder =
      Label(ph, placeholderText, 16, {0.55f, 0.55f, 0.6f, 1}, TextAnchor::MiddleLeft, engine::FontStyle::Italic);
  // The Text starts empty. The content is given to the field instead, which holds the value, after
  // its content type and both text parts are in place.
  field->textComponent = Label(Fill("Text", f, {12, 4}), "", 16, Color::FromBytes(30, 30, 36));
  field->SetTextWithoutNotify(text);
  return field;
}

std::shared_ptr<engine::Texture> Checker() {
  // Shown at 192 x 108, so one pixel covers 12 x 12 units and a cell of 2 x 2 pixels covers 24 x
  // 24. Pixel (0, 0) sums to 0 and is dark; pixel (2, 0) sums to 1 and is orange. Marks depends on
  // this: its points lie 12 and 36 units in, the middles of the first two cells.
  auto tex = std::make_shared<engine::Texture>(16, 9, Color::white());
  for (int y = 0; y < 9; ++y)
    for (int x = 0; x < 16; ++x)
      tex->SetPixel(x, y, (x / 2 + y / 2) % 2 ? Color{0.95f, 0.55f, 0.1f, 1} : Color{0.15f, 0.15f, 0.2f, 1});
  tex->Apply();
  tex->name = "checker";
  return tex;
}

// Element positions count from the panel's corner, which is itself at (20, 20) on the canvas.
void BuildUi() {
  GameObject* canvas = GameObject::Create("Canvas");
  canvas->AddComponent<engine::Canvas>();
  GameObject* panel = Place("Panel", canvas, {20, 20}, {600, 680});
  Picture(panel, "panel_rounded", kPanel, Image::Type::Sliced);
  Label(Place("Title", panel, {24, 14}, {560, 44}), "Gallopra gallery", 30, Color::white(), TextAnchor::MiddleLeft,
        engine::FontStyle::Bold);

  Heading(panel, "Text", 66);
  Label(Place("TextRegular", panel, {24, 90}, {180, 30}), "Regular 18", 18);
  Label(Place("TextBold", panel, {204, 90}, {180, 30}), "Bold 22", 22, {1, 0.85f, 0.4f, 1}, TextAnchor::MiddleLeft,
        engine::FontStyle::Bold);
  Label(Place("TextItalic", panel, {400, 90}, {180, 30}), "Italic 18 ÄÖü", 18, Color::white(), TextAnchor::MiddleLeft,
        engine::FontStyle::Italic);

  Heading(panel, "Sprites", 128);
  const struct {
    const char* sprite;
    Color color;
  } sprites[] = {{"star", kStar},           {"cup", {0.95f, 0.75f, 0.2f, 1}},     {"circle", kCircle},
                 {"ring", Color::white()},  {"spinner", Color::white()},          {"checkmark", kCheck},
                 {"arrow", Color::white()}, {"horse_icon", {0.8f, 0.6f, 0.4f, 1}}};
  // Eight sprites, 56 wide with gaps of 12: the last starts at 24 + 7 * 68 = 500 and ends at 556,
  // inside the 600 wide panel.
  float x = 24;
  for (const auto& s : sprites) {
    Picture(Place(s.sprite, panel, {x, 154}, {56, 56}), s.sprite, s.color);
    x += 68;
  }
  // The smaller icons, in a row under the panels.
  const char* icons[] = {"star_empty", "coin", "cross", "sound_on", "sound_off", "music_on", "music_off"};
  x = 24;
  for (const char* icon : icons) {
    // One side has to be a std::string, because comparing two char pointers would compare
    // addresses instead of text.
    Picture(Place(icon, panel, {x, 604}, {30, 30}), icon, icon == std::string("coin") ? kStar : Color::white());
    x += 42;
  }

  Heading(panel, "Buttons", 222);
  // Buttons are 130 wide and start 142 apart, so the fourth ends at 450 + 130 = 580 and a fifth
  // would not fit the row.
  MakeButton(panel, "ButtonNormal", "Normal", {24, 248}, true, Color::white());
  // A gallery cannot hover and press at once: these two wear those looks as their normal colour.
  MakeButton(panel, "ButtonHovered", "Hovered", {166, 248}, true, {1.0f, 0.95f, 0.6f, 1});
  MakeButton(panel, "ButtonPressed", "Pressed", {308, 248}, true, {0.55f, 0.55f, 0.6f, 1});
  MakeButton(panel, "ButtonDisabled", "Disabled", {450, 248}, false, Color::white());

  Heading(panel, "Slider", 310);
  GameObject* slider = Place("Slider", panel, {24, 342}, {400, 20});
  Picture(slider, "panel_rounded", {0.3f, 0.32f, 0.38f, 1}, Image::Type::Sliced);
  auto* s = slider->AddComponent<engine::Slider>();
  GameObject* fillArea = Fill("Fill Area", slider);
  GameObject* fill = Fill("Fill", fillArea);
  Picture(fill, "panel_rounded", kCheck, Image::Type::Sliced);
  GameObject* handleArea = Fill("Handle Slide Area", slider);
  GameObject* handle = GameObject::Create("Handle", &handleArea->transform());
  auto* hrt = handle->AddComponent<engine::RectTransform>();
  hrt->sizeDelta = {32, 12};
  Picture(handle, "circle", Color::white());
  // The slider gets its fill and handle before its value, so both are known when the value is set.
  // At 0.65 the fill spans 260 of the 400 units, well past the point 60 units in that Marks lists.
  s->fillRect = fill->GetComponent<engine::RectTransform>();
  s->handleRect = hrt;
  s->targetGraphic = handle->GetComponent<Image>();
  s->SetValueWithoutNotify(0.65f);
  // Fixed text, not tied to the slider: edit it along with the value above.
  Label(Place("SliderValue", panel, {440, 337}, {120, 30}), "0.65", 18);

  // A gauge: a ring with a needle turned about its foot, as the race's speed gauge turns its needle.
  Picture(Place("GaugeRing", panel, {520, 322}, {60, 60}), "ring", {0.7f, 0.75f, 0.85f, 1});
  GameObject* needle = Place("GaugeNeedle", panel, {547, 322}, {6, 30});
  auto* nrt = needle->GetComponent<engine::RectTransform>();
  // The needle must turn about its foot, so the pivot moves to the middle of the bottom edge. The
  // anchored position places the pivot, hence the new one: 547 + 6 / 2 = 550 and 322 + 30 = 352,
  // the same upright rectangle as before.
  nrt->pivot = {0.5f, 1};
  nrt->SetAnchoredPosition({550, 352});  // the foot at the ring's centre
  Picture(needle, "", {1, 0.3f, 0.2f, 1});
  // Turns the needle 30 degrees anticlockwise: the tip goes from (550, 322) to about (535, 326),
  // as 30 * sin 30 = 15 and 30 * cos 30 = 26.
  needle->transform().SetLocalRotation(Quaternion::Euler(0, 0, 30));

  Heading(panel, "Input fields", 378);
  // Fields are 176 wide and start 186 apart, so the third ends at 572.
  MakeField(panel, "FieldName", {24, 404}, "Name", "Rider", false);
  MakeField(panel, "FieldPassword", {210, 404}, "Password", "secret", true);
  auto* focused = MakeField(panel, "FieldFocused", {396, 404}, "Type here", "", false);
  focused->ActivateInputField();

  Heading(panel, "Raw image and panels", 458);
  auto* raw = Place("RawImage", panel, {24, 486}, {192, 108})->AddComponent<engine::RawImage>();
  raw->texture = Checker();
  Picture(Place("PanelSmall", panel, {236, 486}, {100, 60}), "panel_rounded", {0.9f, 0.9f, 0.95f, 1},
          Image::Type::Sliced);
  Picture(Place("PanelWide", panel, {352, 486}, {220, 108}), "panel_rounded", {0.35f, 0.6f, 0.9f, 1},
          Image::Type::Sliced);
  // A separate object over PanelWide with the same rectangle; move or resize the two together.
  Label(Place("PanelText", panel, {352, 486}, {220, 108}), "Wrapped text in a sliced panel, centred", 16,
        Color::white(), TextAnchor::MiddleCenter);
  auto* bar = Picture(Place("FilledBar", panel, {236, 560}, {100, 34}), "", kStar, Image::Type::Filled);
  bar->fillAmount = 0.5f;

  // The icon row ends at 634 and this text at 678 of the panel's 680, so another row needs a
  // taller panel.
  Label(Place("Footer", panel, {24, 642}, {552, 36}),
        "Shapes on the right: box, sphere, cylinder, capsule, plane and a horse built from them.", 14,
        {0.7f, 0.72f, 0.78f, 1}, TextAnchor::UpperLeft);
}

void BuildShapes() {
  GameObject* cam = GameObject::Create("Main Camera");
  cam->SetTag("MainCamera");
  auto* camera = cam->AddComponent<engine::Camera>();
  camera->backgroundColor = {0.55f, 0.72f, 0.90f, 1};
  camera->fieldOfView = 50;
  // The camera stands at x = 1 and aims at x = 1, while the shapes placed below with literal
  // positions have x of 1.6 or more. That puts them to the right, clear of the UI panel.
  cam->transform().SetPosition({1.0f, 3.2f, -9.0f});
  cam->transform().LookAt({1.0f, 1.0f, 0});

  GameObject* sun = GameObject::Create("Sun");
  sun->AddComponent<engine::Light>();
  sun->transform().SetRotation(Quaternion::Euler(50, -30, 0));

  GameObject* ground =
      engine::Primitives::CreatePrimitive(PrimitiveType::Plane, "Ground", nullptr, {0.35f, 0.62f, 0.30f, 1});
  ground->transform().SetLocalScale({3, 1, 3});

  GameObject* shapes = GameObject::Create("Shapes");
  // Positions are local to Shapes, which is never moved or scaled, so they can be read as world
  // positions too.
  auto add = [&](PrimitiveType type, Vector3 pos, Color c, Vector3 scale = Vector3::one()) {
    GameObject* o = engine::Primitives::CreatePrimitive(type, {}, &shapes->transform(), c);
    o->transform().SetLocalPosition(pos);
    o->transform().SetLocalScale(scale);
    return o;
  };
  GameObject* box = add(PrimitiveType::Box, GalleryScene::RedBoxPosition(), kRedBox, {1.2f, 1.2f, 1.2f});
  box->transform().SetLocalRotation(Quaternion::Euler(0, 30, 0));
  add(PrimitiveType::Sphere, {4.8f, 0.6f, 0}, {0.95f, 0.85f, 0.2f, 1}, {1.2f, 1.2f, 1.2f});
  add(PrimitiveType::Cylinder, {6.3f, 0.8f, 0.5f}, {0.2f, 0.55f, 0.9f, 1}, {0.9f, 0.8f, 0.9f});
  add(PrimitiveType::Capsule, {3.6f, 0.8f, 2.6f}, {0.7f, 0.35f, 0.85f, 1}, {0.8f, 0.8f, 0.8f});
  // Lifted 0.02 above the ground, because two surfaces at the same height would flicker against
  // each other in the depth buffer.
  add(PrimitiveType::Plane, {5.6f, 0.02f, 2.8f}, {0.95f, 0.95f, 0.95f, 1}, {0.16f, 1, 0.16f});
  // A transparent box over the white plane.
  add(PrimitiveType::Box, {5.6f, 0.5f, 2.8f}, {0.3f, 0.9f, 0.9f, 0.45f}, {0.8f, 1.0f, 0.8f});

  GameObject* horse =
      BuildPrimitiveHorse("Horse", &shapes->transform(), {0.45f, 0.28f, 0.15f, 1}, {0.9f, 0.1f, 0.4f, 1});
  horse->transform().SetLocalPosition({1.6f, 0, 2.2f});
  horse->transform().SetLocalRotation(Quaternion::Euler(0, -70, 0));
  // Dust rising beside the horse.
  GameObject* dust = GameObject::Create("Dust", &shapes->transform());
  dust->transform().SetLocalPosition({2.4f, 0.1f, 1.2f});
  // Tips the emitter's forward axis straight up. At speed 1.2 for 1.5 s a particle rises about 1.8
  // units, and 30 a second for 1.5 s means about 45 alive once the flow is steady.
  dust->transform().SetLocalRotation(Quaternion::Euler(-90, 0, 0));
  auto* ps = dust->AddComponent<engine::ParticleSystem>();
  ps->startColor = {0.85f, 0.75f, 0.55f, 0.8f};
  ps->startSpeed = 1.2f;
  ps->startSize = 0.25f;
  ps->startLifetime = 1.5f;
  ps->emissionRate = 30;
  // An inactive parent hides its children: nothing of this one is drawn.
  GameObject* hidden = GameObject::Create("HiddenGroup", &shapes->transform());
  engine::Primitives::CreatePrimitive(PrimitiveType::Box, "HiddenBox", &hidden->transform(), Color::black())
      ->transform()
      .SetLocalPosition(GalleryScene::HiddenBoxPosition());
  // Only the parent is switched off; the box keeps its own active flag, so it is the inherited
  // state that has to hide it.
  hidden->SetActive(false);
}

}  // namespace

// Returns the root, to which every part is attached with local placement, so moving or turning the
// root carries the whole horse and rider. The horse faces +z: the head is at z = 1.32 and the tail
// at -0.95. A null parent makes the root a top-level object.
engine::GameObject* BuildPrimitiveHorse(const std::string& name, engine::Transform* parent, Color coat, Color silks) {
  GameObject* root = parent ? GameObject::Create(name, parent) : GameObject::Create(name);
  // The body, neck and head are one combined mesh: one renderer for the horse's bulk.
  engine::MeshBuilder b;
  engine::Mesh capsule = engine::Primitives::Build(PrimitiveType::Capsule);
  engine::Mesh box = engine::Primitives::Build(PrimitiveType::Box);
  // The mane and tail are the coat at 40 percent: {0.45, 0.28, 0.15} becomes {0.18, 0.112, 0.06}.
  Color mane{coat.r * 0.4f, coat.g * 0.4f, coat.b * 0.4f, 1};
  // A capsule stands upright along y; 90 degrees about x lays it along z as the trunk. The neck
  // and mane share a tilt of 35 degrees, so changing one angle means changing the other.
  b.Add(capsule, {0, 1.35f, 0}, Quaternion::Euler(90, 0, 0), {0.75f, 0.85f, 0.7f}, coat);
  b.Add(capsule, {0, 1.85f, 0.85f}, Quaternion::Euler(35, 0, 0), {0.35f, 0.45f, 0.4f}, coat);
  b.Add(box, {0, 2.15f, 1.32f}, Quaternion::Euler(30, 0, 0), {0.28f, 0.3f, 0.62f}, coat);
  b.Add(box, {0, 1.95f, 0.66f}, Quaternion::Euler(35, 0, 0), {0.1f, 0.75f, 0.16f}, mane);
  auto* body = root->AddComponent<engine::MeshRenderer>(b.Build());
  (void)body;
  // Legs and tail are separate objects so that an animation can swing them.
  const Vector3 legs[] = {{-0.22f, 0.5f, 0.55f}, {0.22f, 0.5f, 0.55f}, {-0.22f, 0.5f, -0.55f}, {0.22f, 0.5f, -0.55f}};
  int i = 0;
  for (Vector3 p : legs) {
    // Numbered in table order: Leg0 and Leg1 are the front pair at z = 0.55, Leg2 and Leg3 the
    // hind pair. Code that picks legs by name would rely on that order.
    GameObject* leg = engine::Primitives::CreatePrimitive(PrimitiveType::Cylinder, "Leg" + std::to_string(i++),
                                                          &root->transform(), coat);
    leg->transform().SetLocalPosition(p);
    leg->transform().SetLocalScale({0.16f, 0.5f, 0.16f});
  }
  GameObject* tail = engine::Primitives::CreatePrimitive(PrimitiveType::Capsule, "Tail", &root->transform(), mane);
  tail->transform().SetLocalPosition({0, 1.25f, -0.95f});
  tail->transform().SetLocalRotation(Quaternion::Euler(-30, 0, 0));
  tail->transform().SetLocalScale({0.12f, 0.35f, 0.12f});
  // The rider: body, head and cap.
  GameObject* rider = GameObject::Create("Rider", &root->transform());
  // The rider's parts are relative to this point, so a head at 0.55 is 2.55 above the root.
  rider->transform().SetLocalPosition({0, 2.0f, 0.1f});
  engine::Primitives::CreatePrimitive(PrimitiveType::Capsule, "Torso", &rider->transform(), silks)
      ->transform()
      .SetLocalScale({0.4f, 0.35f, 0.3f});
  GameObject* head =
      engine::Primitives::CreatePrimitive(PrimitiveType::Sphere, "Head", &rider->transform(), {0.95f, 0.8f, 0.65f, 1});
  head->transform().SetLocalPosition({0, 0.55f, 0.05f});
  head->transform().SetLocalScale({0.3f, 0.3f, 0.3f});
  GameObject* cap = engine::Primitives::CreatePrimitive(PrimitiveType::Sphere, "Cap", &rider->transform(), silks);
  cap->transform().SetLocalPosition({0, 0.63f, 0.05f});
  // Slightly wider than the head (0.32 against 0.3), so the cap encloses it instead of sharing its
  // surface.
  cap->transform().SetLocalScale({0.32f, 0.2f, 0.32f});
  return root;
}

// Each sum is panel origin, element position and a point inside the element. The star's is 20 + 24
// + 28 = 72 across and 20 + 154 + 30 = 204 down, near the middle of its 56 unit picture; the
// circle is the third sprite, at 24 + 2 * 68 = 160. The button's point is 12 units from the left
// edge, away from the centred caption. The needle's lies 20 units from the foot: 10 left and 17
// up. `count` is written unconditionally and must not be null.
const GalleryScene::Mark* GalleryScene::Marks(int* count) {
  // Panel origin is (20, 20); element positions below are the panel's plus their own.
  static const Mark marks[] = {
      {"star", {20 + 24 + 28, 20 + 154 + 30}, kStar},
      {"red circle", {20 + 160 + 28, 20 + 154 + 28}, kCircle},
      {"normal button", {20 + 24 + 12, 20 + 248 + 24}, kButton},
      {"slider fill", {20 + 24 + 60, 20 + 342 + 10}, kCheck},
      {"raw image checker (dark cell)", {20 + 24 + 12, 20 + 486 + 12}, {0.15f, 0.15f, 0.2f, 1}},
      {"raw image checker (orange cell)", {20 + 24 + 36, 20 + 486 + 12}, {0.95f, 0.55f, 0.1f, 1}},
      {"sky", {1200, 40}, {0.55f, 0.72f, 0.90f, 1}},
      // 30 degrees anticlockwise about its foot: 20 units out the tip is up and to the left.
      {"gauge needle", {20 + 550 - 10, 20 + 352 - 17}, {1, 0.3f, 0.2f, 1}},
  };
  *count = static_cast<int>(sizeof(marks) / sizeof(marks[0]));
  // The table is static, so the pointer stays valid after the call and the caller must not free
  // it.
  return marks;
}

// Creates new objects on each call, so a second call in the same world would add a second camera,
// sun and canvas.
void GalleryScene::Build() {
  BuildShapes();
  BuildUi();
}

}  // namespace render
