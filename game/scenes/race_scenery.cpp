/*
 * Builds the still surroundings of the race: sunlight, grass, dirt oval with lane lines, rails,
 * stands with a crowd, trees and hills. What follows the oval is placed through RaceTrackShape by
 * a radius and a distance along the lap, so it moves with the shape of the track. The parts are
 * gathered in world coordinates in a MeshBuilder, and Place turns each builder into a single
 * object, which keeps thousands of boxes down to a few meshes. Flat layers are kept apart by small
 * steps in height: grass at -0.02, infield at 0.01, dirt at 0.03, lines at 0.045.
 */
#include "game/scenes/race_scenery.hpp"

#include <cmath>
#include <random>

#include "engine/core/game_object.hpp"
#include "engine/graphics/light.hpp"
#include "engine/graphics/mesh_builder.hpp"
#include "engine/graphics/mesh_renderer.hpp"
#include "engine/graphics/primitives.hpp"
#include "engine/physics/box_collider.hpp"
#include "game/scenes/race_track_shape.hpp"

namespace game {

namespace {

using engine::Color;
using engine::MeshBuilder;
using engine::Quaternion;
using engine::Vector3;
using Shape = RaceTrackShape;

// Lane centres lie at InnerRadius plus whole lane widths, so the dirt reaches 2.4 beyond the
// centres of the first and last lanes. The border lines lie half a lane out and stay on the dirt
// only while a lane is narrower than 4.8.
constexpr float kInnerEdge = Shape::InnerRadius - 2.4f;
constexpr float kOuterEdge = Shape::InnerRadius + Shape::LaneWidth * (Shape::Lanes - 1) + 2.4f;

// Built on the first call and then shared, so the many parts made from it do not each build a
// mesh. Callers give the full width, height and length as the scale.
const engine::Mesh& Box() {
  static const engine::Mesh box = engine::Primitives::Build(engine::PrimitiveType::Box);
  return box;
}

// The object stays at the origin because the builder's parts already hold world positions; moving
// it would shift the whole group.
void Place(const char* name, MeshBuilder& b, bool lit = true) {
  auto* o = engine::GameObject::Create(name);
  auto* r = o->AddComponent<engine::MeshRenderer>(b.Build());
  r->material.lit = lit;
}

// Degrees about the vertical axis, with 0 along +z and 90 along +x, which turns a box's length
// (its z side) into the heading.
float Yaw(Vector3 heading) { return std::atan2(heading.x, heading.z) * 57.2957795f; }

// A strip along the oval at radius r, `width` across and `height` thick, its top at `top`.
void Strip(MeshBuilder& b, float r, float width, float height, float top, Color color, float step = 2) {
  const float round = Shape::Round(r);
  // Rounding up keeps each piece no longer than `step`: a lap of 401 with step 2 gives 201 pieces
  // of about 1.995, which close the oval without a remainder.
  const int n = static_cast<int>(std::ceil(round / step));
  for (int i = 0; i < n; ++i) {
    // The middle of the piece, so the straight box takes its heading from the centre of the
    // stretch it covers.
    const float u = (static_cast<float>(i) + 0.5f) * round / static_cast<float>(n);
    Vector3 at = Shape::At(r, u);
    at.y = top - height / 2;
    // The extra 4% makes neighbours overlap (a piece of 2 becomes 2.08), which narrows the wedges
    // that open on the outside of the bends.
    b.Add(Box(), at, Quaternion::Euler(0, Yaw(Shape::Heading(r, u)), 0), {width, height, round / n * 1.04f}, color);
  }
}

void Ground() {
  auto* grass = engine::Primitives::CreatePrimitive(engine::PrimitiveType::Plane, "Ground", nullptr,
                                                    Color::FromBytes(86, 150, 64));
  grass->transform().SetLocalScale({120, 1, 120});
  grass->transform().SetPosition({0, -0.02f, 0});
  // Knocked hurdles and thrown riders land on it.
  auto* floor = grass->AddComponent<engine::BoxCollider>();
  // Sizes are in the object's own units, before its scale of 120. With a thickness of 0.2 and the
  // centre at -0.1, the collider's top is level with the grass; change the two together.
  floor->size = {10, 0.2f, 10};
  floor->center = {0, -0.1f, 0};

  // Mown stripes across the infield.
  MeshBuilder infield;
  // Fourteen equal stripes cover only the straight part: with a length of 140 their centres would
  // run from -65 to 65 in steps of 10. They end 2 short of the dirt on both sides.
  const float half = Shape::Straight / 2;
  for (int i = 0; i < 14; ++i) {
    const float x = -half + (static_cast<float>(i) + 0.5f) * Shape::Straight / 14;
    const Color c = i % 2 ? Color::FromBytes(98, 166, 72) : Color::FromBytes(84, 148, 62);
    infield.Add(Box(), {x, 0.0f, 0}, Quaternion::identity(), {Shape::Straight / 14, 0.02f, 2 * kInnerEdge - 4}, c);
  }
  Place("Infield", infield);
}

// Lays one dirt strip across all lanes and then the lines, whose undersides sink slightly into the
// dirt so that no gap shows.
void Surface() {
  MeshBuilder dirt;
  const float mid = (kInnerEdge + kOuterEdge) / 2;
  Strip(dirt, mid, kOuterEdge - kInnerEdge, 0.1f, 0.03f, Color::FromBytes(176, 132, 88));
  Place("TrackSurface", dirt);
  MeshBuilder lines;
  for (int lane = 0; lane <= Shape::Lanes; ++lane) {
    const float r = Shape::InnerRadius + Shape::LaneWidth * (static_cast<float>(lane) - 0.5f);
    const bool edge = lane == 0 || lane == Shape::Lanes;
    Strip(lines, r, edge ? 0.25f : 0.1f, 0.02f, 0.045f, edge ? Color::white() : Color::FromBytes(222, 196, 160));
  }
  Place("LaneLines", lines);
}

void Rails() {
  MeshBuilder rails;
  const Color white = Color::FromBytes(246, 246, 240);
  for (float r : {kInnerEdge - 0.3f, kOuterEdge + 0.3f}) {
    Strip(rails, r, 0.14f, 0.16f, 1.15f, white, 2.5f);
    Strip(rails, r, 0.1f, 0.1f, 0.6f, white, 2.5f);
    const float round = Shape::Round(r);
    // Rounding down and then spreading evenly keeps the posts at least 5 apart with no short gap
    // at the end: a lap of 403 gets 80 posts, about 5.04 apart.
    const int posts = static_cast<int>(round / 5);
    for (int i = 0; i < posts; ++i) {
      Vector3 at = Shape::At(r, round * static_cast<float>(i) / static_cast<float>(posts));
      at.y = 0.58f;
      rails.Add(Box(), at, Quaternion::identity(), {0.14f, 1.16f, 0.14f}, white);
    }
  }
  Place("Rails", rails);
}

// Builds eight tiers on the -z side, 6 beyond the dirt, each 1.6 deep and 0.9 higher than the one
// before, so the tops run from 0.9 to 7.2. The fixed seed repeats the same crowd on each run; an
// added or removed random draw changes all spectators after it.
void Stands() {
  MeshBuilder stand;
  MeshBuilder crowd;
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> jitter(-0.15f, 0.15f);
  const Color shirts[] = {Color::FromBytes(220, 60, 50),  Color::FromBytes(240, 200, 60),
                          Color::FromBytes(60, 110, 200), Color::FromBytes(245, 245, 245),
                          Color::FromBytes(60, 160, 90),  Color::FromBytes(200, 120, 200),
                          Color::FromBytes(40, 40, 50),   Color::FromBytes(250, 150, 60)};
  const float front = -(kOuterEdge + 6);
  const float length = 240;
  const Color concrete = Color::FromBytes(170, 170, 176);
  for (int tier = 0; tier < 8; ++tier) {
    const float z = front - 1.6f * static_cast<float>(tier);
    const float top = 0.9f + 0.9f * static_cast<float>(tier);
    stand.Add(Box(), {0, top / 2, z}, Quaternion::identity(), {length, top, 1.6f},
              tier % 2 ? concrete : Color::FromBytes(150, 150, 158));
    // Seats are 1.1 apart. The body is 0.9 high and stands on the tier; the head stays on the
    // seat's centre while the body shifts by at most 0.15, so it still rests on the shoulders.
    for (float x = -length / 2 + 0.8f; x < length / 2 - 0.8f; x += 1.1f) {
      if (rng() % 5 == 0) continue;  // empty seats
      const Color c = shirts[rng() % 8];
      crowd.Add(Box(), {x + jitter(rng), top + 0.45f, z + jitter(rng)}, Quaternion::identity(), {0.55f, 0.9f, 0.45f},
                c);
      crowd.Add(Box(), {x, top + 1.05f, z}, Quaternion::identity(), {0.32f, 0.32f, 0.32f},
                Color::FromBytes(230, 190, 150));
    }
  }
  // The 8 is the number of tiers in the loop above; the back wall and the roof take their place
  // from it, so change both together.
  const float back = front - 1.6f * 8;
  stand.Add(Box(), {0, 4, back - 0.5f}, Quaternion::identity(), {length, 8, 1}, Color::FromBytes(120, 120, 128));
  for (float x = -length / 2; x <= length / 2; x += 30)
    stand.Add(Box(), {x, 6, front + 0.5f}, Quaternion::identity(), {0.4f, 12, 0.4f}, Color::FromBytes(90, 90, 96));
  stand.Add(Box(), {0, 12.2f, (front + back) / 2}, Quaternion::Euler(-8, 0, 0), {length + 6, 0.4f, front - back + 4},
            Color::FromBytes(168, 44, 40));
  Place("Stands", stand);
  Place("Crowd", crowd);
}

// Scatters up to 160 trees from 18 to 78 outside the dirt, fewer where a spot falls on the stands,
// and rings them with hills. Everything goes into one mesh.
void Trees() {
  MeshBuilder trees;
  std::mt19937 rng(11);
  std::uniform_real_distribution<float> spread(0, 1);
  const engine::Mesh cylinder = engine::Primitives::Build(engine::PrimitiveType::Cylinder);
  const engine::Mesh sphere = engine::Primitives::Build(engine::PrimitiveType::Sphere);
  for (int i = 0; i < 160; ++i) {
    const float r = kOuterEdge + 18 + spread(rng) * 60;
    Vector3 at = Shape::At(r, spread(rng) * Shape::Round(r));
    if (at.z < -(kOuterEdge + 4) && std::fabs(at.x) < 140) continue;  // keep the stands clear
    const float h = 4 + spread(rng) * 4;
    trees.Add(cylinder, {at.x, h / 4, at.z}, Quaternion::identity(), {0.5f, h / 4, 0.5f},
              Color::FromBytes(110, 80, 50));
    const Color leaf =
        Color::FromBytes(static_cast<uint8_t>(40 + rng() % 30), static_cast<uint8_t>(110 + rng() % 40), 50);
    // The crown overlaps the trunk: for h = 6 and a unit sphere it is centred at 4.5 and 4.8 tall,
    // so it spans 2.1 to 6.9.
    trees.Add(sphere, {at.x, h * 0.75f, at.z}, Quaternion::identity(), {h * 0.7f, h * 0.8f, h * 0.7f}, leaf);
  }
  // Hills far out, hazy.
  for (int i = 0; i < 18; ++i) {
    // One hill every 20 degrees, centred at ground level so that only its upper half shows. The
    // distance of 520 to 580 stays well within the main camera's far plane of 1500.
    const float a = static_cast<float>(i) / 18 * 6.2831853f;
    const float d = 520 + spread(rng) * 60;
    const float w = 140 + spread(rng) * 80;
    trees.Add(sphere, {std::cos(a) * d, 0, std::sin(a) * d}, Quaternion::identity(), {w, 50 + spread(rng) * 40, w},
              Color::FromBytes(120, 160, 130));
  }
  Place("Trees", trees);
}

void Sun() {
  auto* sun = engine::GameObject::Create("Directional Light");
  sun->transform().SetEulerAngles({50, -30, 0});
  auto* light = sun->AddComponent<engine::Light>();
  light->color = Color::FromBytes(255, 246, 228);
  light->intensity = 1.0f;
  // The ambient part is slightly blue against the warm sunlight, so faces turned away from the sun
  // look cool and not black.
  light->ambientColor = Color{0.46f, 0.48f, 0.54f, 1};
}

}  // namespace

// The steps do not depend on each other, as height and not order decides which layer shows. Each
// call adds a full new set of objects, so call it once per scene.
void BuildRaceScenery() {
  Sun();
  Ground();
  Surface();
  Rails();
  Stands();
  Trees();
}

}  // namespace game
