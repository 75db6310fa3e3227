/*
 * Builds the race course as game objects: waypoint chains, start slots with stalls, position
 * markers, hurdles and the finish. Each builder asks RaceTrackShape for a place and a heading at a
 * distance u along a line of some radius, so all the parts agree on one oval. Trigger boxes and
 * capsules carry the race logic, while the visible pieces are boxes gathered into combined meshes.
 * BuildRaceTrack runs the builders and returns their parent objects; lane order is child order in
 * the waypoints and the start slots.
 */
#include "game/scenes/race_track.hpp"

#include <cmath>
#include <string>

#include "engine/core/game_object.hpp"
#include "engine/core/object_api.hpp"
#include "engine/graphics/mesh_builder.hpp"
#include "engine/graphics/mesh_renderer.hpp"
#include "engine/graphics/primitives.hpp"
#include "engine/physics/box_collider.hpp"
#include "engine/physics/capsule_collider.hpp"
#include "engine/physics/rigidbody.hpp"
#include "game/race/off_hurdles_obstacle.hpp"
#include "game/race/place_way_points.hpp"
#include "game/race/posi_point_info.hpp"
#include "game/race/trigger_hit.hpp"
#include "game/scenes/race_track_shape.hpp"

namespace game {

namespace {

using engine::Color;
using engine::GameObject;
using engine::Quaternion;
using engine::Vector3;
using Shape = RaceTrackShape;

// The middle lies on lane 2: 86 + 3 * 4 / 2 = 92.
constexpr float kMiddle = Shape::InnerRadius + Shape::LaneWidth * (Shape::Lanes - 1) / 2.0f;
constexpr float kAcross = Shape::LaneWidth * Shape::Lanes + 2;  // a marker spans every lane
constexpr float kJumpMarkAhead = 4.5f;                          // the computer riders' jump mark

// Turns local z along the run and local x across the lane, which is why the boxes below give their
// width as x and their length as z.
Quaternion Facing(float r, float u) { return Quaternion::LookRotation(Shape::Heading(r, u)); }

// One shared box mesh, built on first use and then scaled and coloured by each Add.
const engine::Mesh& Box() {
  static const engine::Mesh box = engine::Primitives::Build(engine::PrimitiveType::Box);
  return box;
}

GameObject* Lanes() {
  auto* wps = GameObject::Create("wps");
  const float span = Shape::RaceDistance + Shape::RunOut;
  for (int lane = 0; lane < Shape::Lanes; ++lane) {
    auto* chain = GameObject::Create("Lane" + std::to_string(lane), &wps->transform());
    const float r = Shape::Radius(lane);
    const float start = Shape::StartOf(lane);
    for (int k = 0; k < Shape::LaneWaypoints; ++k) {
      // Dividing by one less than the count puts a waypoint on both ends: 1210 units in 442 gaps,
      // about 2.74 each. On lane 0, u runs from about 280.4 to 1490.4, which At wraps to 290, 60
      // past the finish.
      const float u = start + span * static_cast<float>(k) / (Shape::LaneWaypoints - 1);
      auto* wp = GameObject::Create("wp" + std::to_string(k), &chain->transform());
      wp->transform().SetPositionAndRotation(Shape::At(r, u) + Vector3{0, 0.5f, 0}, Facing(r, u));
    }
  }
  return wps;
}

GameObject* Starts() {
  auto* starts = GameObject::Create("starts");
  engine::MeshBuilder gates;
  for (int lane = 0; lane < Shape::Lanes; ++lane) {
    const float r = Shape::Radius(lane);
    // Lanes 3 and 4 start at about 336.9 and 355.8, beyond the 330 of the straight, so their slots
    // already stand on the bend and are turned with it.
    const float u = Shape::StartOf(lane);
    auto* slot = GameObject::Create("Start" + std::to_string(lane), &starts->transform());
    slot->transform().SetPositionAndRotation(Shape::At(r, u), Facing(r, u));
    // A stall round each slot: two green posts and a bar over the lane.
    const Quaternion q = Facing(r, u);
    const Vector3 side = q * Vector3::right() * (Shape::LaneWidth / 2 - 0.1f);
    // The stall's middle is 1.6 ahead of the slot and its posts 1.2 either way from there, so it
    // reaches from 0.4 to 2.8 in front of the slot's origin.
    const Vector3 at = Shape::At(r, u + 1.6f);
    const Color green = Color::FromBytes(40, 120, 70);
    const Vector3 along = q * Vector3::forward() * 1.2f;
    for (float s : {-1.0f, 1.0f})
      for (float f : {-1.0f, 1.0f})
        gates.Add(Box(), at + side * s + along * f + Vector3{0, 1.4f, 0}, q, {0.12f, 2.8f, 0.12f}, green);
    for (float s : {-1.0f, 1.0f}) {
      gates.Add(Box(), at + side * s + Vector3{0, 1.1f, 0}, q, {0.08f, 0.12f, 2.4f}, Color::FromBytes(240, 240, 240));
      gates.Add(Box(), at + side * s + Vector3{0, 2.75f, 0}, q, {0.1f, 0.1f, 2.5f}, green);
    }
    gates.Add(Box(), at + along + Vector3{0, 2.8f, 0}, q, {Shape::LaneWidth, 0.2f, 0.14f},
              Color::FromBytes(240, 240, 240));
  }
  // Beside the slots, not under them: child i of the slots is start slot i.
  auto* look = GameObject::Create("StartStalls");
  // The gate boxes were added in world coordinates, so this object has to stay at the origin
  // without rotation.
  look->AddComponent<engine::MeshRenderer>(gates.Build());
  return starts;
}

// The markers "0000" to "0474", laid by walking the layout tool along the middle of the track
// from the start of its middle lane to the finish.
GameObject* Markers() {
  auto* parent = GameObject::Create("PositionPoints");
  auto* tmpl = GameObject::Create("marker");
  // The template is switched off so that it does not act as a marker itself while the tool lays
  // the real ones.
  tmpl->SetActive(false);
  auto* box = tmpl->AddComponent<engine::BoxCollider>();
  box->isTrigger = true;
  box->size = {kAcross, 4, 0.3f};
  box->center = {0, 1.5f, 0};
  tmpl->AddComponent<TriggerHit>();

  auto* cursor = GameObject::Create("PlaceWayPoints");
  auto* tool = cursor->AddComponent<PlaceWayPoints>();
  tool->wp_ = parent;
  tool->obj_ = tmpl;
  tool->distance_ = 2.4f;
  // The rule of StartOf applied to the middle radius: 230 - 1150 + 1238.05 is about 318.05.
  const float start = Shape::FinishAt - Shape::RaceDistance + Shape::Round(kMiddle);
  tool->pre_pos = Shape::At(kMiddle, start);
  // The cursor creeps on by 0.02, about 120 moves for each 2.4 of spacing, and Step runs after
  // each move so that it sees the new place. The count test ends the walk at FinishPoints even if
  // some of the distance is left.
  for (float d = 0; d < Shape::RaceDistance && tool->number_ < PosiPointInfo::FinishPoints; d += 0.02f) {
    cursor->transform().SetPositionAndRotation(Shape::At(kMiddle, start + d), Facing(kMiddle, start + d));
    tool->Step();
  }
  // The cursor and the template serve the laying alone, so they go once the walk is over; the tool
  // refers to the template until then.
  engine::Destroy(cursor);
  engine::Destroy(tmpl);
  return parent;
}

// One hurdle per lane across the lane at distance u, the computer riders' jump mark before it.
void HurdleRow(GameObject* parent, bool home, float x) {
  const float half = Shape::Straight / 2;
  for (int lane = 0; lane < Shape::Lanes; ++lane) {
    const float r = Shape::Radius(lane);
    const float bend = 3.14159265f * r;
    // Turns a world x into the lane's own distance, so that a row stands straight across the track
    // though the lanes' bends differ in length. The far straight is run towards -x, hence half -
    // x: for x = 110 on lane 0, u is 330 + 270.2 + 55, about 655.2, and At gives x = 110 again.
    const float u = home ? x + half : Shape::Straight + bend + (half - x);
    const Quaternion q = Facing(r, u);
    auto* hurdle = GameObject::Create("dandag", &parent->transform());
    hurdle->transform().SetPositionAndRotation(Shape::At(r, u) + Vector3{0, 0.75f, 0}, q);
    auto* capsule = hurdle->AddComponent<engine::CapsuleCollider>();
    capsule->isTrigger = true;
    capsule->direction = 0;
    capsule->height = Shape::LaneWidth - 0.2f;
    capsule->radius = 0.3f;
    // Gravity is off, or the body would fall from its height of 0.75.
    hurdle->AddComponent<engine::Rigidbody>()->SetUseGravity(false);
    hurdle->AddComponent<OffHurdlesObstacle>();
    engine::MeshBuilder look;
    // The bar is 2.7 wide in six blocks of 0.45, white and red by turns, with centres from -1.125
    // to 1.125 in the hurdle's own space.
    const float w = Shape::LaneWidth - 0.3f;
    for (int i = 0; i < 6; ++i)
      look.Add(Box(), {-w / 2 + w * (static_cast<float>(i) + 0.5f) / 6, 0.2f, 0}, Quaternion::identity(),
               {w / 6, 0.16f, 0.16f}, i % 2 ? Color::FromBytes(210, 40, 40) : Color::white());
    look.Add(Box(), {0, -0.15f, 0}, Quaternion::identity(), {w, 0.1f, 0.1f}, Color::white());
    for (float s : {-1.0f, 1.0f})
      look.Add(Box(), {s * (w / 2 + 0.05f), -0.25f, 0}, Quaternion::identity(), {0.12f, 1.1f, 0.12f},
               Color::FromBytes(230, 230, 230));
    GameObject::Create("Bar", &hurdle->transform())->AddComponent<engine::MeshRenderer>(look.Build());

    auto* mark = GameObject::Create("AiHurdleMark", &parent->transform());
    mark->SetTag("AiHurdle");
    // The mark can reuse the hurdle's rotation because 4.5 back from any of these rows is still on
    // the same straight.
    mark->transform().SetPositionAndRotation(Shape::At(r, u - kJumpMarkAhead) + Vector3{0, 1, 0}, q);
    auto* trigger = mark->AddComponent<engine::BoxCollider>();
    trigger->isTrigger = true;
    trigger->size = {Shape::LaneWidth - 0.2f, 3, 0.3f};
  }
}

GameObject* Hurdles() {
  auto* hurdles = GameObject::Create("Hurdles");
  // Rows are given by world x. A lane's 1150 is shorter than its round, so each row is met once:
  // the three far ones first, then these two at u = 40 and 130, before the finish at 230.
  for (float x : {-125.0f, -35.0f}) HurdleRow(hurdles, true, x);
  for (float x : {110.0f, 0.0f, -110.0f}) HurdleRow(hurdles, false, x);
  return hurdles;
}

GameObject* Finish() {
  const float u = Shape::FinishAt;
  auto* finish = GameObject::Create("FinishLine");
  finish->SetTag("Finish");
  finish->transform().SetPositionAndRotation(Shape::At(kMiddle, u), Facing(kMiddle, u));
  auto* box = finish->AddComponent<engine::BoxCollider>();
  box->isTrigger = true;
  box->size = {kAcross, 4, 0.5f};
  box->center = {0, 1.5f, 0};
  engine::MeshBuilder look;
  look.Add(Box(), {0, 0.06f, 0}, Quaternion::identity(), {kAcross - 2, 0.03f, 0.5f}, Color::white());
  for (float s : {-1.0f, 1.0f})
    look.Add(Box(), {s * (kAcross / 2 + 0.4f), 3.2f, 0}, Quaternion::identity(), {0.3f, 6.4f, 0.3f},
             Color::FromBytes(30, 30, 34));
  // Twenty columns by two rows of squares 0.85 wide and 0.5 high; the parity of i + j alternates
  // the colours both ways.
  for (int i = 0; i < 20; ++i)
    for (int j = 0; j < 2; ++j)
      look.Add(Box(),
               {-kAcross / 2 + kAcross * (static_cast<float>(i) + 0.5f) / 20, 5.6f + 0.5f * static_cast<float>(j), 0},
               Quaternion::identity(), {kAcross / 20, 0.5f, 0.1f},
               (i + j) % 2 ? Color::FromBytes(20, 20, 20) : Color::white());
  GameObject::Create("FinishBanner", &finish->transform())->AddComponent<engine::MeshRenderer>(look.Build());
  return finish;
}

}  // namespace

RaceTrack BuildRaceTrack() {
  RaceTrack t;
  t.wps = Lanes();
  t.starts = Starts();
  t.markers = Markers();
  t.hurdles = Hurdles();
  t.finish = Finish();
  return t;
}

}  // namespace game
