/*
 * Builds the race controls on a canvas of their own and returns pointers to the parts that other
 * code has to drive. No click handler is attached here, so the buttons do nothing until the caller
 * adds listeners. The dial's colours come from the zone limits in RacingSpeedFactor, so changing
 * those limits recolours the dial without an edit here.
 */
#include "game/scenes/race_gauge.hpp"

#include "engine/core/game_object.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/text.hpp"
#include "game/race/racing_speed_factor.hpp"
#include "game/scenes/scene_layout.hpp"

namespace game {

namespace {
using engine::Color;
using engine::GameObject;
using layout::Placed;
using layout::Stretched;

const Color kPanel{0.06f, 0.08f, 0.12f, 0.72f};
const Color kGreen = Color::FromBytes(70, 200, 90);
const Color kYellow = Color::FromBytes(245, 200, 60);
const Color kRed = Color::FromBytes(225, 70, 55);

// A bar turned about the dial's centre, `angle` degrees anticlockwise from straight up.
GameObject* Spoke(const char* name, GameObject* dial, float angle, float length, float width, Color color,
                  float inner) {
  GameObject* o = Placed(name, dial, {width, length}, {0, -inner}, {0.5f, 1.0f});
  auto* rect = o->GetComponent<engine::RectTransform>();
  // A pivot y of 1 is the bar's bottom edge, and anything above 1 lies below it. A tick of length
  // 34 with inner 92 gets 1 + 92/34, about 3.71, which is 126 units under its top, so it covers
  // radius 92 to 126.
  rect->pivot = {0.5f, 1.0f + inner / length};
  // Replaces the offset given to Placed: the pivot now carries the distance, and it has to sit
  // exactly on the dial's bottom centre for the bar to turn about that point.
  rect->SetAnchoredPosition({0, 0});
  o->transform().SetLocalEulerAngles({0, 0, angle});
  o->AddComponent<engine::Image>()->color = color;
  return o;
}
}  // namespace

RaceGauge BuildRaceGauge() {
  RaceGauge g;
  g.canvas = GameObject::Create("RaceControls");
  // Sorts below the roster's canvas, which uses 5, and the network alert, which uses 1000.
  g.canvas->AddComponent<engine::Canvas>()->sortingOrder = 1;

  // The dial, bottom right: green in the middle, yellow round it, red at the ends.
  GameObject* gauge = Placed("Gauge", g.canvas, {300, 250}, {-170, -140}, {1, 1});
  layout::AddPanel(gauge, kPanel, false);
  GameObject* dial = Placed("Dial", gauge, {260, 130}, {0, -10});
  for (int a = -85; a <= 85; a += 5) {
    const float abs = static_cast<float>(a < 0 ? -a : a);
    // The comparisons are strict, so a tick exactly on a limit takes the colour of the outer zone.
    // Using the absolute angle keeps both sides symmetrical.
    const Color c = abs < RacingSpeedFactor::GreenZone ? kGreen : abs < RacingSpeedFactor::YellowZone ? kYellow : kRed;
    Spoke("Tick", dial, static_cast<float>(a), 34, 11, c, 92);
  }
  // With inner 0 the pivot is the needle's own foot, so setting its z angle swings it about the
  // hub. Its length of 118 ends inside the ring of ticks. The hub is created afterwards to cover
  // the foot.
  g.needle = Spoke("sui", dial, 0, 118, 7, Color::white(), 0);
  GameObject* hub = Placed("Hub", dial, {26, 26}, {0, 0}, {0.5f, 1.0f});
  auto* hubImage = hub->AddComponent<engine::Image>();
  hubImage->sprite = "circle";
  hubImage->color = Color::FromBytes(235, 235, 240);

  // Centred 40 above the gauge's bottom edge, the button covers 11 to 69, just under the dial's
  // centre line at 70.
  GameObject* hit = Placed("HitButton", gauge, {200, 58}, {0, -40}, {0.5f, 1.0f});
  layout::AddButtonFace(hit, Color::FromBytes(232, 72, 48));
  g.hit = hit->AddComponent<engine::Button>();
  layout::DimWhenDisabled(g.hit, layout::kDimForLightLabel);
  // The label is a button of its own, locked and unlocked with the face.
  GameObject* label = Stretched("HitLabel", hit);
  layout::AddText(label, "HIT", 30, Color::white(), engine::TextAnchor::MiddleCenter, engine::FontStyle::Bold);
  label->AddComponent<engine::Button>();

  GameObject* cam = Placed("CamButton", g.canvas, {140, 52}, {-90, 50}, {1, 0});
  layout::AddButtonFace(cam, Color::FromBytes(60, 96, 160));
  g.camera = cam->AddComponent<engine::Button>();
  layout::AddText(Stretched("Text", cam), "Camera", 24, Color::white(), engine::TextAnchor::MiddleCenter,
                  engine::FontStyle::Bold);

  GameObject* leave = Placed("LeaveButton", g.canvas, {130, 50}, {-250, 50}, {1, 0});  // beside Camera
  layout::AddButtonFace(leave, Color::FromBytes(240, 190, 60));
  g.leave = leave->AddComponent<engine::Button>();
  layout::DimWhenDisabled(g.leave, layout::kDimForDarkLabel);
  layout::AddText(Stretched("Text", leave), "Leave", 26, Color::FromBytes(40, 28, 8), engine::TextAnchor::MiddleCenter,
                  engine::FontStyle::Bold);

  GameObject* pos = Placed("PositionPanel", g.canvas, {150, 96}, {95, 170}, {0, 0});
  layout::AddPanel(pos, kPanel, false);
  layout::AddText(Placed("Label", pos, {150, 26}, {0, -30}), "POSITION", 18, Color::FromBytes(230, 230, 235));
  g.rank = layout::AddText(Placed("RankText", pos, {150, 60}, {0, 12}), "-", 46, Color::white(),
                           engine::TextAnchor::MiddleCenter, engine::FontStyle::Bold);

  // Under the position, clear of the mini-map along the top and of the waiting text below it.
  g.clockPanel = Placed("TimeShow", g.canvas, {220, 64}, {130, 260}, {0, 0});
  // Created before anything else under the panel, because the clock text is reached as the panel's
  // first child.
  layout::AddText(Stretched("ClockText", g.clockPanel), "02 : 20", 40, Color::white(), engine::TextAnchor::MiddleCenter,
                  engine::FontStyle::Bold);
  layout::AddPanel(g.clockPanel, kPanel, false);
  g.clockPanel->SetActive(false);
  return g;
}

}  // namespace game
