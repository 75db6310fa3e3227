// The small race components on fixtures of a few objects: markers and progress, the layout tool,
// knocked hurdles, the horse's looks (jumps, the finish's orbit camera, the fall) and the cameras.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "engine/animation/animator.hpp"
#include "engine/animation/animator_controller.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/object_api.hpp"
#include "engine/core/world.hpp"
#include "engine/graphics/camera.hpp"
#include "engine/graphics/mesh_renderer.hpp"
#include "engine/physics/box_collider.hpp"
#include "engine/physics/rigidbody.hpp"
#include "engine/platform/log.hpp"
#include "game/menus/horse_skin_selection.hpp"
#include "game/menus/horse_types.hpp"
#include "game/race/animation_controller.hpp"
#include "game/race/follow_camera.hpp"
#include "game/race/off_hurdles_obstacle.hpp"
#include "game/race/place_way_points.hpp"
#include "game/race/posi_point_info.hpp"
#include "game/race/rotate_cam.hpp"
#include "game/race/trigger_hit.hpp"
#include "game/race/way_point_ai.hpp"

namespace {

using engine::GameObject;
using engine::Vector3;

class PartsTest : public ::testing::Test {
 protected:
  engine::World world{engine::WorldOptions::Quiet()};
  engine::World::Scope scope{world};
  engine::LogCapture log{world.log()};

  static engine::AnimatorControllerPtr Moves() {
    auto c = std::make_shared<engine::AnimatorController>();
    for (const char* p : {"run", "jump", "idle", "stop", "die"})
      c->parameters.push_back({p, engine::AnimatorParameterType::Bool});
    // Die's 0.5 is what the fall test is timed against: the rider is still there at 0.45 s and
    // gone at 0.55 s.
    c->states = {{"Idle", 1, true}, {"Die", 0.5f, false}};
    return c;
  }

  GameObject* Marker(const std::string& name, float z) {
    auto* m = GameObject::Create(name);
    m->transform().SetPosition({0, 0, z});
    auto* box = m->AddComponent<engine::BoxCollider>();
    box->isTrigger = true;
    box->size = {6, 4, 0.2f};
    m->AddComponent<game::TriggerHit>();
    return m;
  }
  GameObject* Runner(const std::string& tag) {
    auto* h = GameObject::Create("horse");
    h->SetTag(tag);
    h->AddComponent<engine::Rigidbody>()->SetIsKinematic(true);
    h->AddComponent<engine::BoxCollider>()->isTrigger = true;
    h->AddComponent<game::PosiPointInfo>();
    return h;
  }
  // Moves `h` to z over a few frames, so that the triggers on the way see it.
  void MoveTo(GameObject* h, float z) {
    // The position is set in one jump and the frames follow, giving the triggers at z time to
    // notice the horse. The tests therefore stop at each marker in turn.
    h->transform().SetPosition({0, 0, z});
    world.RunFrames(2);
  }
};

TEST_F(PartsTest, MarkersCountForHorsesOnlyAndNotAfterTheFinish) {
  Marker("0012", 5);
  Marker("0013", 10);
  Marker("0014", 15);
  Marker("finish-ish", 20);
  GameObject* horse = Runner("AiHorse");
  GameObject* stranger = Runner("Untagged");
  auto& info = *horse->GetComponent<game::PosiPointInfo>();
  MoveTo(horse, 5);
  MoveTo(stranger, 5);
  MoveTo(horse, 10);
  const float passed = info.timeStamp_;
  // The number comes from the marker's name read as decimal: "0013" gives 13, leading zeros and
  // all.
  EXPECT_EQ(info.points_, 13);
  EXPECT_NEAR(passed, world.frameTime().time(), 0.05);
  EXPECT_EQ(stranger->GetComponent<game::PosiPointInfo>()->points_, 0);

  horse->SendMessage("CompRoundPosi");
  // After the lap's end points_ stays at 475, so marker 14, met next, can neither lower it nor
  // change the time.
  EXPECT_EQ(info.points_, 475);
  MoveTo(horse, 15);
  EXPECT_EQ(info.points_, 475);
  EXPECT_EQ(info.timeStamp_, passed) << "the time stays that of the last marker";
  MoveTo(horse, 20);
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "finish-ish"));
}

TEST_F(PartsTest, LayoutToolDropsNumberedMarkersAtItsSpacing) {
  auto* parent = GameObject::Create("points");
  auto* tmpl = GameObject::Create("template");
  tmpl->SetActive(false);
  auto* tool = GameObject::Create("tool")->AddComponent<game::PlaceWayPoints>();
  tool->wp_ = parent;
  tool->obj_ = tmpl;
  tool->distance_ = 2;
  // The tool moves 0.1 a frame and drops a marker once it is more than 2 from the last one, so
  // they fall at 2.1, 4.2, 6.3 and 8.4. A fifth would need 10.5, and the run ends at 10.
  for (int i = 1; i <= 100; ++i) {
    tool->transform().SetPosition({0, 0, 0.1f * i});
    world.RunFrame();
  }
  const auto& made = parent->transform().children();
  ASSERT_EQ(made.size(), 4u);  // at just past 2, 4, 6 and 8
  const char* names[] = {"0000", "0001", "0002", "0003"};
  for (size_t i = 0; i < made.size(); ++i) {
    EXPECT_EQ(made[i]->gameObject().name(), names[i]);
    EXPECT_TRUE(made[i]->gameObject().activeSelf());
    EXPECT_NEAR(made[i]->position().z, 2.1f * static_cast<float>(i + 1), 0.05f);
  }
}

TEST_F(PartsTest, KnockedHurdleGoesFourSecondsLaterOnlyOnce) {
  auto* hurdle = GameObject::Create("dandi");
  auto* off = hurdle->AddComponent<game::OffHurdlesObstacle>();
  off->OffObstacle();
  world.RunFor(3);
  // This knock comes at 3 s. If it restarted the wait, the hurdle would stay until 7 s; instead it
  // is there at 3.9 s and gone at 4.1 s.
  off->OffObstacle();  // a second knock does not put the time back
  world.RunFor(0.9);
  EXPECT_TRUE(hurdle->activeSelf());
  world.RunFor(0.2);
  EXPECT_FALSE(hurdle->activeSelf());
}

// Adds a horse with a rider, an orbit camera and a main camera to the parts fixture. The horse is
// assembled while inactive and woken last, so the looks component starts with its references set.
// Each test calls Build first, as the pointers are null until then.
class LooksTest : public PartsTest {
 protected:
  GameObject* horse = nullptr;
  game::AnimationController* looks = nullptr;
  engine::Animator* anim = nullptr;
  engine::Animator* riderAnim = nullptr;
  GameObject* rider = nullptr;
  GameObject* orbit = nullptr;
  engine::Camera* mainCam = nullptr;

  void Build(bool riderAnimator, const std::string& tag = "myPlayer") {
    horse = GameObject::Create("horse");
    horse->SetActive(false);
    horse->SetTag(tag);
    anim = horse->AddComponent<engine::Animator>(Moves());
    rider = GameObject::Create("Rider", &horse->transform());
    rider->transform().SetLocalPosition({0, 1.6f, 0});
    GameObject::Create("Arm", &rider->transform())->transform().SetLocalPosition({0.3f, 0.2f, 0});
    if (riderAnimator) riderAnim = rider->AddComponent<engine::Animator>(Moves());
    horse->AddComponent<game::WayPointAi>();
    looks = horse->AddComponent<game::AnimationController>();
    looks->anim = anim;
    looks->anim1 = riderAnim;
    looks->RiderObj = rider;
    orbit = GameObject::Create("orbit");
    orbit->SetActive(false);
    orbit->AddComponent<game::RotateCam>();
    looks->RotateCam = orbit;
    mainCam = GameObject::Create("main")->AddComponent<engine::Camera>();
    looks->AssignMainCam(mainCam);
    horse->SetActive(true);
    world.RunFrame();
  }
};

TEST_F(LooksTest, JumpClearsTheHorseAfterATickAndTheRiderASecondLater) {
  Build(true);
  looks->jump();
  world.RunFor(0.06);
  looks->jump();  // again within the tick: the first clear still comes on time
  // This ends 0.14 s after the first jump. Had the second call restarted a tick of 0.1 s, the
  // clear would move to 0.16 s and the flag would still be set.
  world.RunFor(0.08);
  EXPECT_FALSE(anim->GetBool("jump"));
  EXPECT_TRUE(riderAnim->GetBool("jump"));
  world.RunFor(1.0);
  EXPECT_FALSE(riderAnim->GetBool("jump"));
}

TEST_F(LooksTest, WithoutARiderAnimatorOnlyTheHorseChanges) {
  Build(false);
  EXPECT_FALSE(looks->hType);
  looks->nitroOn();
  EXPECT_FLOAT_EQ(anim->speed, 1.3f);
  looks->badFx();
  // Each effect sets the speed outright instead of scaling it: 1.3 followed by badFx gives 0.8,
  // not a product of the two.
  EXPECT_FLOAT_EQ(anim->speed, 0.8f);
  looks->LapCompleteNow();
  EXPECT_TRUE(anim->GetBool("idle"));
  EXPECT_FLOAT_EQ(anim->speed, 0.7f);
}

TEST_F(LooksTest, FinishHandsThePlayersViewToTheOrbitCamera) {
  const struct {
    const char* tag;
    bool orbits;
  } cases[] = {{"myPlayer", true}, {"AiHorse", false}};
  for (auto k : cases) {
    // Build runs once for each case in the same world. The fixture's pointers move on to the new
    // objects, so the checks below look at this case's horse.
    Build(false, k.tag);
    looks->LapCompleteNow();
    EXPECT_EQ(orbit->activeSelf(), k.orbits) << k.tag;
    EXPECT_EQ(mainCam->enabled(), !k.orbits) << k.tag;
    if (k.orbits) {
      EXPECT_EQ(orbit->GetComponent<game::RotateCam>()->target.get(), horse);
    }
  }
}

TEST_F(LooksTest, FallThrowsTheBodyInTheRidersPoseAndTheHorseGallopsOn) {
  Build(false, "AiHorse");
  auto* body = GameObject::Create("body");
  body->SetActive(false);
  GameObject::Create("Arm", &body->transform());
  auto* leg = GameObject::Create("Leg", &body->transform());  // no namesake on the rider
  leg->transform().SetLocalPosition({0, -0.5f, 0});
  looks->deadbody = body;
  // The Arm's 40 degrees mark the rider's pose. Parts are matched by name, so the body's Arm takes
  // them while its Leg, having no match, keeps its offset.
  rider->transform().GetChild(0)->SetLocalEulerAngles({0, 0, 40});
  auto* follower = horse->GetComponent<game::WayPointAi>();

  looks->death();
  EXPECT_TRUE(anim->GetBool("die"));
  world.RunFor(0.45);
  EXPECT_TRUE(rider->activeSelf()) << "the fall is still under way";
  world.RunFor(0.1);
  EXPECT_FALSE(rider->activeSelf());
  EXPECT_FALSE(anim->GetBool("die"));
  GameObject* thrown = nullptr;
  // The thrown body is a copy: it is active and its name begins like the template's, and the last
  // condition rules out the template itself.
  for (auto& o : world.objects())
    if (o->name().rfind("body", 0) == 0 && o->activeSelf() && o.get() != body) thrown = o.get();
  ASSERT_NE(thrown, nullptr);
  EXPECT_LT(Vector3::Distance(thrown->transform().position(), rider->transform().position()), 0.01f);
  EXPECT_NEAR(thrown->transform().GetChild(0)->localEulerAngles().z, 40, 0.1f) << "the arm takes the rider's pose";
  EXPECT_NEAR(thrown->transform().GetChild(1)->localPosition().y, -0.5f, 1e-4f) << "the leg keeps its own";

  // Times count from here, 0.55 s after death(), and each round runs only the difference: going
  // from 0.1 to 1.6 takes 1.5 s.
  const struct {
    double at;
    float target;
  } gallop[] = {{0.1, 0}, {1.6, 3.5f}, {2.6, 10.5f}, {3.6, 18}};
  double from = 0;
  for (auto g : gallop) {
    world.RunFor(g.at - from);
    from = g.at;
    EXPECT_FLOAT_EQ(follower->TempCurrentSpeed, g.target) << "at " << g.at << " s";
  }
}

TEST_F(PartsTest, OrbitCameraCirclesAtItsDistanceAndFollowCameraSitsBehind) {
  auto* target = GameObject::Create("horse");
  target->transform().SetPosition({5, 0, 5});
  auto* orbit = GameObject::Create("orbit")->AddComponent<game::RotateCam>();
  // The camera starts 25 from the horse, so the distance of 10 checked below shows that it closes
  // in rather than keeping the gap it was given.
  orbit->transform().SetPosition({5, 0, -20});
  orbit->SetTarget(target);
  world.RunFor(2);
  const Vector3 d = orbit->transform().position() - target->transform().position();
  EXPECT_NEAR(d.magnitude(), 10, 0.01f);
  // d starts out along -z, so the angle is 0 at first, and 57.29578 turns radians into degrees.
  // Two seconds at 15 degrees make 30; fabs below accepts either direction.
  const float turned = std::atan2(d.x, -d.z) * 57.29578f;
  EXPECT_NEAR(std::fabs(turned), 30, 1.5f) << "15 degrees a second";

  // With the horse facing along x, the camera 10 behind it belongs at 5 - 10 = -5, with z
  // unchanged at 5 and the height 5. The second of running time lets it settle.
  target->transform().SetEulerAngles({0, 90, 0});
  auto* follow = GameObject::Create("cam")->AddComponent<game::FollowCamera>();
  follow->setTar(target);
  world.RunFor(1);
  const Vector3 c = follow->transform().position();
  EXPECT_NEAR(c.x, -5, 0.05f);
  EXPECT_NEAR(c.z, 5, 0.05f);
  EXPECT_NEAR(c.y, 5, 0.05f);
  // From 350 to 10 is 20 degrees up, and half of that gives 360, not wrapped to 0. Plain
  // interpolation would give 180 and swing the camera right round.
  EXPECT_NEAR(game::FollowCamera::LerpAngle(350, 10, 0.5f), 360, 1e-3f) << "the short way round";
}

// A horse made from a template is dressed on its own meshes; the template keeps its look.
TEST_F(PartsTest, CopiedHorseWearsItsOwnSkin) {
  auto* tmpl = GameObject::Create("template");
  tmpl->SetActive(false);
  auto* body = GameObject::Create("Body", &tmpl->transform())->AddComponent<engine::MeshRenderer>();
  auto* skin = tmpl->AddComponent<game::HorseSkinSelection>();
  // This reference is what the copy must have turned toward its own Body. If it still pointed at
  // the template's mesh, AssignSkin(9) would recolour the template and leave the copy alone.
  skin->horsemesh = body;
  skin->AssignSkin(0);
  GameObject* copy = engine::Instantiate(*tmpl);
  copy->SetActive(true);
  copy->GetComponent<game::HorseSkinSelection>()->AssignSkin(9);
  EXPECT_EQ(copy->transform().GetChild(0)->gameObject().GetComponent<engine::MeshRenderer>()->material.color,
            game::HorseTypes::SchemeOf(9).horse);
  EXPECT_EQ(body->material.color, game::HorseTypes::SchemeOf(0).horse);
}

}  // namespace
