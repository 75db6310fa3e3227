#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/game_object.hpp"
#include "engine/core/object_api.hpp"
#include "engine/core/world.hpp"
#include "engine/physics/box_collider.hpp"
#include "engine/physics/capsule_collider.hpp"
#include "engine/physics/physics.hpp"
#include "engine/physics/physics_system.hpp"
#include "engine/physics/rigidbody.hpp"
#include "engine/physics/sphere_collider.hpp"

using namespace engine;

namespace {

// Remembers every trigger entry its object hears, by the other object's name.
struct TriggerLog : Component {
  std::vector<std::string>* sink = nullptr;
  std::vector<std::string> own;
  void OnTriggerEnter(Collider& other) override {
    own.push_back(other.gameObject().name());
    if (sink) sink->push_back(gameObject().name() + "<" + other.gameObject().name());
  }
};

// Moves its object along +z at a fixed speed in every physics step, like a horse following its lane.
struct Runner : Component {
  float speed = 10;
  void FixedUpdate() override {
    transform().SetPosition(transform().position() +
                            Vector3{0, 0, speed * World::Current().frameTime().fixedDeltaTime()});
  }
};

struct PhysicsTest : ::testing::Test {
  World world{WorldOptions::Quiet()};

  GameObject* Horse(Vector3 at, float speed) {
    GameObject* h = GameObject::Create("horse");
    h->transform().SetPosition(at);
    auto* rb = h->AddComponent<Rigidbody>();
    rb->SetIsKinematic(true);
    auto* c = h->AddComponent<BoxCollider>();
    c->isTrigger = true;
    c->size = {1, 2, 2};
    h->AddComponent<Runner>()->speed = speed;
    return h;
  }
  GameObject* Marker(const std::string& name, Vector3 at, Vector3 size = {6, 4, 0.1f}) {
    GameObject* m = GameObject::Create(name);
    m->transform().SetPosition(at);
    auto* c = m->AddComponent<BoxCollider>();
    c->isTrigger = true;
    c->size = size;
    return m;
  }
};

TEST_F(PhysicsTest, TriggerFiresOnceOnEntryAndNotWhileStaying) {
  GameObject* body = Horse({0, 0, -3}, 0);
  GameObject* zone = Marker("zone", {0, 0, 0}, {4, 4, 4});
  auto* bodyLog = body->AddComponent<TriggerLog>();
  auto* zoneLog = zone->AddComponent<TriggerLog>();
  body->GetComponent<Runner>()->speed = 5;
  world.RunFor(0.5);  // enters and stays inside
  body->GetComponent<Runner>()->speed = 0;
  world.RunFor(2);
  EXPECT_EQ(bodyLog->own, std::vector<std::string>{"zone"});
  EXPECT_EQ(zoneLog->own, std::vector<std::string>{"horse"});

  // Out and back in is a second entry.
  body->transform().SetPosition({0, 0, -20});
  world.RunFor(0.1);
  body->transform().SetPosition({0, 0, 0});
  world.RunFor(0.1);
  EXPECT_EQ(zoneLog->own.size(), 2u);
}

TEST_F(PhysicsTest, HorsePassingARowOfMarkersHitsEachOnceInOrder) {
  // At 18 units/s a step covers 0.36 units, far more than the markers' thickness; at 200 units/s a
  // step covers 4 units and still skips nothing.
  for (float speed : {18.f, 200.f}) {
    World w(WorldOptions::Quiet());
    std::vector<std::string> hits;
    GameObject* h = Horse({0, 0, -2}, speed);
    h->AddComponent<TriggerLog>()->sink = &hits;
    std::vector<std::string> expected;
    for (int i = 0; i < 20; ++i) {
      std::string name = "marker" + std::to_string(i);
      Marker(name, {0, 0, 1.5f * (i + 1)});
      expected.push_back("horse<" + name);
    }
    w.RunFor(40 / speed);
    EXPECT_EQ(hits, expected) << "speed " << speed;
  }
}

TEST_F(PhysicsTest, TurnedMarkersAreMetWhereTheyLieNotWhereTheirBoundsReach) {
  // Markers across a curve are turned: their bounds reach far along the track, but the horse must
  // enter each in the very step it touches it, whether it grazes a thin side, runs along a marker
  // turned almost in line with its way, or passes one that stands just beside its path. The same
  // markers on kinematic bodies are tested shape against shape in every step: the two runs must
  // hear the same entries in the same steps.
  struct Entry {
    std::string name;
    int step;
    bool operator==(const Entry&) const = default;
  };
  struct StepLog : Component {
    std::vector<Entry>* sink = nullptr;
    void OnTriggerEnter(Collider& other) override {
      sink->push_back({other.gameObject().name(), static_cast<int>(World::Current().frameTime().frameCount())});
    }
  };
  auto run = [](float speed, bool onBodies) {
    World w(WorldOptions::Quiet());
    std::vector<Entry> entries;
    GameObject* h = GameObject::Create("horse");
    h->transform().SetPosition({0.2f, 0, -4});
    h->transform().SetRotation(Quaternion::AngleAxis(10, {0, 1, 0}));
    h->AddComponent<Rigidbody>()->SetIsKinematic(true);
    auto* box = h->AddComponent<BoxCollider>();
    box->isTrigger = true;
    box->size = {1, 2, 2};
    h->AddComponent<Runner>()->speed = speed;
    h->AddComponent<StepLog>()->sink = &entries;
    const float turn[] = {0, 20, 45, 70, 85, 89.5f, -30, -60, 90, 90};
    const float across[] = {0, 0.3f, -0.4f, 0, 0.6f, -0.2f, 0, 0.1f, 1.05f, -1.2f};  // the last two beside
    for (int i = 0; i < 10; ++i) {
      GameObject* m = GameObject::Create("marker" + std::to_string(i));
      m->transform().SetPosition({across[i], 0.5f, 7.0f * (i + 1)});
      m->transform().SetRotation(Quaternion::AngleAxis(turn[i], {0, 1, 0}));
      auto* c = m->AddComponent<BoxCollider>();
      c->isTrigger = true;
      c->size = {8, 4, 0.2f};
      if (onBodies) m->AddComponent<Rigidbody>()->SetIsKinematic(true);
    }
    w.RunFor(80 / speed);
    return entries;
  };
  for (float speed : {11.f, 60.f}) {
    const std::vector<Entry> filed = run(speed, false);
    EXPECT_EQ(filed.size(), 8u) << "speed " << speed;  // all but the two beside the path
    EXPECT_TRUE(filed == run(speed, true)) << "speed " << speed;
  }
}

TEST_F(PhysicsTest, TriggerRulesForBodiesAndSolids) {
  struct Case {
    const char* what;
    bool moverHasBody, moverTrigger, zoneTrigger, zoneRestingBody;
    int expected;
  };
  const Case cases[] = {
      {"body into trigger", true, false, true, false, 1},
      {"trigger body into solid", true, true, false, false, 1},
      {"solid body into solid", true, false, false, false, 0},
      {"no rigid body on either", false, true, true, false, 0},
      {"body into a resting hurdle", true, false, true, true, 1},
  };
  for (const auto& c : cases) {
    World w(WorldOptions::Quiet());
    GameObject* mover = GameObject::Create("mover");
    mover->transform().SetPosition({0, 0, -3});
    if (c.moverHasBody) mover->AddComponent<Rigidbody>()->SetIsKinematic(true);
    mover->AddComponent<SphereCollider>()->isTrigger = c.moverTrigger;
    mover->AddComponent<Runner>()->speed = 10;
    auto* log = mover->AddComponent<TriggerLog>();
    GameObject* zone = GameObject::Create("zone");
    zone->AddComponent<CapsuleCollider>()->isTrigger = c.zoneTrigger;
    if (c.zoneRestingBody) zone->AddComponent<Rigidbody>()->SetUseGravity(false);
    w.RunFor(0.6);
    EXPECT_EQ(static_cast<int>(log->own.size()), c.expected) << c.what;
  }
}

TEST_F(PhysicsTest, KnockedHurdleTurnsSolidFallsAndStopsReporting) {
  // A hurdle: a capsule trigger on a rigid body without gravity, knocked as the track follower does.
  GameObject* hurdle = GameObject::Create("dandag");
  hurdle->transform().SetPosition({0, 1, 0});
  auto* rb = hurdle->AddComponent<Rigidbody>();
  rb->SetUseGravity(false);
  auto* col = hurdle->AddComponent<CapsuleCollider>();
  col->isTrigger = true;
  col->direction = 0;
  col->height = 4;
  col->radius = 0.2f;
  auto* hurdleLog = hurdle->AddComponent<TriggerLog>();

  world.RunFor(1);
  EXPECT_NEAR(hurdle->transform().position().y, 1, 1e-5) << "no gravity: stays";

  col->isTrigger = false;
  rb->SetUseGravity(true);
  rb->AddForce(Vector3{0, 0, 500}, ForceMode::Force);
  world.RunFor(1);
  Vector3 p = hurdle->transform().position();
  // One step of 500 on mass 1 is 10 units/s forwards; a second of gravity is about −4.9 units down.
  EXPECT_NEAR(p.z, 10, 0.3);
  EXPECT_NEAR(p.y, 1 - 4.9, 0.3);

  // Now solid: a solid body crossing it hears nothing.
  GameObject* solid = GameObject::Create("solid");
  solid->transform().SetPosition(p + Vector3{0, 0, -3});
  solid->AddComponent<Rigidbody>()->SetIsKinematic(true);
  solid->AddComponent<BoxCollider>();
  rb->SetIsKinematic(true);  // hold it still for the crossing
  solid->AddComponent<Runner>()->speed = 10;
  world.RunFor(0.6);
  EXPECT_TRUE(hurdleLog->own.empty());
}

TEST_F(PhysicsTest, ForceModesAndKinematicBodies) {
  struct Case {
    ForceMode mode;
    bool kinematic;
    float expectedVz;
  };
  const Case cases[] = {{ForceMode::Impulse, false, 5},
                        {ForceMode::VelocityChange, false, 10},
                        {ForceMode::Force, false, 5 * 0.02f},
                        {ForceMode::Acceleration, false, 10 * 0.02f},
                        {ForceMode::Impulse, true, 0}};
  {
    // A resting body wakes when gravity alone is switched on.
    GameObject* o = GameObject::Create("resting");
    auto* rb = o->AddComponent<Rigidbody>();
    rb->SetUseGravity(false);
    world.RunFor(0.5);
    EXPECT_TRUE(rb->IsSleeping());
    EXPECT_EQ(o->transform().position().y, 0);
    rb->SetUseGravity(true);
    world.RunFor(0.5);
    EXPECT_LT(o->transform().position().y, -1);
  }
  for (const auto& c : cases) {
    World w(WorldOptions::Quiet());
    GameObject* o = GameObject::Create("o");
    auto* rb = o->AddComponent<Rigidbody>();
    rb->mass = 2;
    rb->SetUseGravity(false);
    rb->SetIsKinematic(c.kinematic);
    rb->AddForce({0, 0, 10}, c.mode);
    w.RunFor(0.02);  // one step
    EXPECT_NEAR(rb->velocity().z, c.expectedVz, 1e-4) << static_cast<int>(c.mode);
    if (c.kinematic) {
      EXPECT_EQ(o->transform().position(), Vector3::zero());
    }
  }
}

TEST_F(PhysicsTest, HandlersMayDestroyAndDisableDuringContacts) {
  // A handler that disables the other collider and destroys its own object must not make the
  // physics touch freed colliders.
  struct Wrecker : Component {
    void OnTriggerEnter(Collider& other) override {
      other.SetEnabled(false);
      engine::Destroy(&gameObject());
    }
  };
  GameObject* h = Horse({0, 0, -2}, 20);
  for (int i = 0; i < 5; ++i) Marker("m" + std::to_string(i), {0, 0, 0.5f * i})->AddComponent<Wrecker>();
  world.RunFor(1);
  EXPECT_FALSE(h->GetComponent<BoxCollider>()->enabled());
  EXPECT_EQ(GameObject::Find("m0"), nullptr);
  EXPECT_NE(GameObject::Find("m4"), nullptr);
}

TEST_F(PhysicsTest, MovedScenerySyncsAndRaycastsFindColliders) {
  GameObject* h = Horse({0, 0, 0}, 0);
  auto* log = h->AddComponent<TriggerLog>();
  GameObject* m = Marker("late", {50, 0, 0});
  world.RunFrames(2);
  m->transform().SetPosition({0, 0, 0});
  Physics::SyncTransforms();
  world.RunFrames(2);
  EXPECT_EQ(log->own, std::vector<std::string>{"late"});

  RaycastHit hit;
  Marker("wall", {0, 0, 30}, {4, 4, 1});
  ASSERT_TRUE(Physics::Raycast({{0, 0, 10}, {0, 0, 1}}, hit));
  EXPECT_EQ(hit.collider->gameObject().name(), "wall");
  EXPECT_NEAR(hit.distance, 19.5f, 1e-3);
  EXPECT_FALSE(Physics::Raycast({{0, 0, 10}, {0, 0, 1}}, hit, 5));
}

TEST_F(PhysicsTest, ScenerySizedOrMovedInPlaceIsFoundAfterAWhile) {
  // The physics re-measures a static collider only once what its shape is made of changed: a change
  // of the collider's own size must count as much as a move of its object.
  GameObject* h = Horse({0, 0, 0}, 0);
  auto* log = h->AddComponent<TriggerLog>();
  GameObject* grown = Marker("grown", {0, 0, 10}, {1, 1, 1});
  GameObject* moved = Marker("moved", {40, 0, 0}, {1, 1, 1});
  for (int i = 0; i < 50; ++i) Marker("filler", {-100.f - 3 * i, 0, 0});
  world.RunFrames(5);
  ASSERT_TRUE(log->own.empty());
  grown->GetComponent<BoxCollider>()->size = {1, 1, 30};  // now reaches over the horse
  world.RunFor(1);
  EXPECT_EQ(log->own, std::vector<std::string>{"grown"});
  moved->transform().SetPosition({0.5f, 0, 0});
  world.RunFor(1);
  EXPECT_EQ(log->own, (std::vector<std::string>{"grown", "moved"}));
}

TEST_F(PhysicsTest, ScenerySizedInPlaceIsFoundWhateverItsKindAndOnCopies) {
  // Every size a collider's shape is made from counts, for every kind, and a copy's sizes are its
  // own: changing them is found even once the original is gone.
  GameObject* h = Horse({0, 0, 0}, 0);
  auto* log = h->AddComponent<TriggerLog>();
  struct Case {
    const char* name;
    void (*make)(GameObject& o);
    void (*grow)(GameObject& o);  // makes it reach over the horse, 10 units away
  };
  auto capsule = [](GameObject& o) {
    auto* c = o.AddComponent<CapsuleCollider>();
    c->isTrigger = true;
    c->direction = 2;
    c->radius = 0.3f;
    c->height = 1;
  };
  auto box = [](GameObject& o) {
    auto* c = o.AddComponent<BoxCollider>();
    c->isTrigger = true;
    c->size = {1, 1, 1};
  };
  const Case cases[] = {
      {"box size", box,
       [](GameObject& o) {
         o.GetComponent<BoxCollider>()->size = {1, 1, 30};
       }},
      {"box centre", box,
       [](GameObject& o) {
         o.GetComponent<BoxCollider>()->center = {0, 0, -10};
       }},
      {"sphere radius",
       [](GameObject& o) {
         auto* c = o.AddComponent<SphereCollider>();
         c->isTrigger = true;
       },
       [](GameObject& o) { o.GetComponent<SphereCollider>()->radius = 12; }},
      {"capsule height", capsule, [](GameObject& o) { o.GetComponent<CapsuleCollider>()->height = 30; }},
      {"capsule radius", capsule, [](GameObject& o) { o.GetComponent<CapsuleCollider>()->radius = 11; }},
      {"capsule direction",
       [](GameObject& o) {
         auto* c = o.AddComponent<CapsuleCollider>();
         c->isTrigger = true;
         c->direction = 0;
         c->radius = 0.3f;
         c->height = 30;
       },
       [](GameObject& o) { o.GetComponent<CapsuleCollider>()->direction = 2; }},
  };
  std::vector<GameObject*> scenery, originals;
  for (const Case& c : cases) {
    GameObject* o = GameObject::Create(c.name);
    o->transform().SetPosition({0, 0, 10});
    c.make(*o);
    scenery.push_back(o);
    // The copy is made far from the original, then moved beside the horse.
    GameObject* original = GameObject::Create(std::string("copied ") + c.name);
    original->transform().SetPosition({200, 0, 10});
    c.make(*original);
    originals.push_back(original);
  }
  world.RunFrames(2);
  for (size_t i = 0; i < originals.size(); ++i) {
    GameObject* copy = Instantiate(*originals[i], {0, 0, 10}, Quaternion::identity());
    copy->SetName(originals[i]->name());
    scenery.push_back(copy);
    Destroy(originals[i]);
  }
  world.RunFrames(5);
  ASSERT_TRUE(log->own.empty()) << log->own.front();
  for (size_t i = 0; i < scenery.size(); ++i) cases[i % std::size(cases)].grow(*scenery[i]);
  world.RunFor(2);
  std::vector<std::string> heard = log->own, want;
  for (GameObject* o : scenery) want.push_back(o->name());
  std::sort(heard.begin(), heard.end());
  std::sort(want.begin(), want.end());
  EXPECT_EQ(heard, want);
}

TEST_F(PhysicsTest, SceneryMovedByAnyWriteOfItsTransformIsFound) {
  // However a static collider's transform is written, the physics must see that it may have moved.
  GameObject* h = Horse({0, 0, 0}, 0);
  auto* log = h->AddComponent<TriggerLog>();
  GameObject* parent = GameObject::Create("parent");
  parent->transform().SetPosition({0, 0, -29.5f});
  struct Case {
    const char* name;
    Vector3 at, size;
    void (*move)(Transform& t, Transform& parent);
  };
  // A long box beside the horse, turned a quarter about the vertical, lies across it.
  const Vector3 away{0, 0, 30}, beside{10, 0, 0}, unit{1, 1, 1}, rod{1, 1, 22};
  const Case cases[] = {
      {"local position", away, unit,
       [](Transform& t, Transform&) {
         t.SetLocalPosition({0, 0, 0.5f});
       }},
      {"position", away, unit,
       [](Transform& t, Transform&) {
         t.SetPosition({0, 0, 0.5f});
       }},
      {"local scale", away, unit,
       [](Transform& t, Transform&) {
         t.SetLocalScale({1, 1, 62});
       }},
      {"local rotation", beside, rod,
       [](Transform& t, Transform&) { t.SetLocalRotation(Quaternion::Euler(0, 90, 0)); }},
      {"rotation", beside, rod, [](Transform& t, Transform&) { t.SetRotation(Quaternion::Euler(0, 90, 0)); }},
      {"local euler angles", beside, rod,
       [](Transform& t, Transform&) {
         t.SetLocalEulerAngles({0, 90, 0});
       }},
      {"rotate", beside, rod,
       [](Transform& t, Transform&) {
         t.Rotate({0, 90, 0});
       }},
      {"parent", away, unit, [](Transform& t, Transform& p) { t.SetParent(&p, false); }},
  };
  std::vector<GameObject*> markers;
  for (const Case& c : cases) markers.push_back(Marker(c.name, c.at, c.size));
  world.RunFrames(5);
  // Written again with what it holds: not a move, and the horse stays clear of all of them.
  for (GameObject* m : markers) m->transform().SetLocalPosition(m->transform().localPosition());
  world.RunFor(1);
  ASSERT_TRUE(log->own.empty());
  for (size_t i = 0; i < markers.size(); ++i) cases[i].move(markers[i]->transform(), parent->transform());
  world.RunFor(2);
  std::vector<std::string> heard = log->own, want;
  for (const Case& c : cases) want.emplace_back(c.name);
  std::sort(heard.begin(), heard.end());
  std::sort(want.begin(), want.end());
  EXPECT_EQ(heard, want);
}

TEST_F(PhysicsTest, SceneryUnderParentsIsFoundWhenAnyOfThemMovesOrItLeavesThem) {
  // Scenery on child objects (the track's markers and hurdles) is found where its parents put it.
  GameObject* h = Horse({0, 0, 0}, 0);
  auto* log = h->AddComponent<TriggerLog>();
  auto chain = [](int levels, Vector3 top) {
    std::vector<Transform*> parents;
    for (int i = 0; i < levels; ++i) {
      GameObject* p = GameObject::Create("parent", i ? parents.back() : nullptr);
      p->transform().SetLocalPosition(i ? Vector3{} : top);
      parents.push_back(&p->transform());
    }
    return parents;
  };
  auto under = [&](const char* name, Transform& parent, Vector3 local) {
    GameObject* m = Marker(name, {}, {1, 1, 1});
    m->transform().SetParent(&parent, false);
    m->transform().SetLocalPosition(local);
    return m;
  };
  const Vector3 away{0, 0, 30}, here{0, 0, 0.5f};
  auto one = chain(1, away), two = chain(2, away), five = chain(5, away), left = chain(1, away);
  auto from = chain(1, away), to = chain(1, {}), moved = chain(1, {});
  under("parent moved", *one[0], {});
  under("grandparent moved", *two[1], {});
  under("five levels down", *five[4], {});
  GameObject* leaving = under("left its parent", *left[0], here);
  under("parent moved to another", *moved[0], here);
  moved[0]->SetParent(from[0], false);
  world.RunFrames(5);
  for (auto* parents : {&one, &two, &five, &moved})
    for (Transform* t : *parents) t->SetLocalPosition(t->localPosition());  // written, not moved
  // (The parent the marker leaves is not written: its count alone must not be what finds it.)
  world.RunFor(1);
  ASSERT_TRUE(log->own.empty()) << log->own.front();
  one[0]->SetPosition(here);
  two[0]->SetPosition(here);
  five[0]->SetPosition(here);
  leaving->transform().SetParent(nullptr, false);  // the same local values, now in the world
  moved[0]->SetParent(to[0], false);
  world.RunFor(2);
  std::vector<std::string> heard = log->own;
  std::sort(heard.begin(), heard.end());
  EXPECT_EQ(heard, (std::vector<std::string>{"five levels down", "grandparent moved", "left its parent", "parent moved",
                                             "parent moved to another"}));
}

TEST_F(PhysicsTest, SceneryAddedOrReplacedBesideAMoverIsMetAtOnce) {
  // The horse ambles within one grid cell for the whole test, so what lies near it changes only
  // through the scenery added and removed around it.
  GameObject* h = Horse({0, 0, 0}, 0.5f);
  auto* log = h->AddComponent<TriggerLog>();
  world.RunFor(1);
  GameObject* first = Marker("first", {0, 0, 1.2f});
  world.RunFrames(2);
  EXPECT_EQ(log->own, std::vector<std::string>{"first"});
  Destroy(first);
  world.RunFrame();
  Marker("second", {0, 0, 1.3f});  // takes the place the first one left in the physics
  world.RunFrames(2);
  EXPECT_EQ(log->own, (std::vector<std::string>{"first", "second"}));
}

TEST(CollisionShapeTest, OverlapOfTurnedBoxesAndCapsules) {
  auto box = [](Vector3 at, float yaw, Vector3 half) {
    CollisionShape s;
    s.type = CollisionShape::Type::Box;
    s.center = at;
    s.rotation = Quaternion::Euler(0, yaw, 0);
    s.halfExtents = half;
    return s;
  };
  auto tilted = [&](Vector3 at, float pitch, float yaw, Vector3 half) {
    CollisionShape s = box(at, yaw, half);
    s.rotation = Quaternion::Euler(pitch, yaw, 0);
    return s;
  };
  auto capsule = [](Vector3 a, Vector3 b, float r) {
    CollisionShape s;
    s.type = CollisionShape::Type::Capsule;
    s.a = a;
    s.b = b;
    s.radius = r;
    return s;
  };
  struct Case {
    const char* what;
    CollisionShape s, t;
    bool overlap;
  };
  const Vector3 unit{0.5f, 0.5f, 0.5f};
  const Case cases[] = {
      {"unturned, apart", box({0, 0, 0}, 0, unit), box({1.1f, 0, 0}, 0, unit), false},
      {"unturned, touching", box({0, 0, 0}, 0, unit), box({1, 0, 0}, 0, unit), true},
      // Two thin boxes turned alike by 45°, side by side: their axis-aligned bounds overlap, they do not.
      {"turned alike, apart", box({0, 0, 0}, 45, {2, 1, 0.1f}), box({0.3f, 0, 0.3f}, 45, {2, 1, 0.1f}), false},
      {"turned alike, overlapping", box({0, 0, 0}, 45, {2, 1, 0.1f}), box({1, 0, -1}, 45, {2, 1, 0.1f}), true},
      {"turned apart, crossing", box({0, 0, 0}, 0, {2, 1, 0.1f}), box({0, 0, 0}, 90, {2, 1, 0.1f}), true},
      {"turned apart, corner short of a face", box({0, 0, 0}, 45, unit), box({1.25f, 0, 0}, 0, unit), false},
      {"turned apart, corner into a face", box({0, 0, 0}, 45, unit), box({1.15f, 0, 0}, 0, unit), true},
      {"turned apart, one above the other", box({0, 0, 0}, 0, {2, 1, 0.1f}), box({0, 2.1f, 0}, 90, {2, 1, 0.1f}),
       false},
      // A cube tilted by 45° reaches 0.707 up: over a cube below it by 1.15, not by 1.3.
      {"tilted, edge into a face", tilted({0, 1.15f, 0}, 45, 30, unit), box({0, 0, 0}, 10, unit), true},
      {"tilted, edge short of a face", tilted({0, 1.3f, 0}, 45, 30, unit), box({0, 0, 0}, 10, unit), false},
      {"capsule through a box, both ends out", box({0, 0, 0}, 0, unit), capsule({-3, 0, 0}, {3, 0, 0}, 0.1f), true},
      {"capsule passing just over a box", box({0, 0, 0}, 0, unit), capsule({-3, 0.65f, 0}, {3, 0.65f, 0}, 0.1f), false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CollisionShape::Overlap(c.s, c.t), c.overlap) << c.what;
    EXPECT_EQ(CollisionShape::Overlap(c.t, c.s), c.overlap) << c.what << " (swapped)";
    // The same test for a shape that is moved there from elsewhere, as a mover's samples are.
    const Vector3 shift{0.75f, -0.5f, 2};
    EXPECT_EQ(CollisionShape::Overlap(c.s.Translated(-shift), shift, c.t), c.overlap) << c.what << " (shifted)";
  }
}

// The bits of a box's corners: the same bits, the same bounds (a zero's sign and a NaN count).
std::array<uint32_t, 6> Bits(const Bounds& b) {
  return {std::bit_cast<uint32_t>(b.min.x), std::bit_cast<uint32_t>(b.min.y), std::bit_cast<uint32_t>(b.min.z),
          std::bit_cast<uint32_t>(b.max.x), std::bit_cast<uint32_t>(b.max.y), std::bit_cast<uint32_t>(b.max.z)};
}

TEST(CollisionShapeTest, BoundsOfBoxesTurnedAboutTheVerticalAreTheRotatedExtentsToTheBit) {
  // The rotated half extents summed, as for a box turned any way: a box turned about the vertical
  // only must get exactly these bounds (positions and grid cells follow from them).
  auto reference = [](const CollisionShape& s) {
    auto abs = [](Vector3 v) { return Vector3{std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)}; };
    const Vector3 h = s.halfExtents;
    const Vector3 ex = abs(s.rotation * Vector3{h.x, 0, 0}) + abs(s.rotation * Vector3{0, h.y, 0}) +
                       abs(s.rotation * Vector3{0, 0, h.z});
    return Bounds{s.center - ex, s.center + ex};
  };
  const Vector3 sizes[] = {{0.5f, 1, 1}, {8.5f, 2, 0.1f}, {0, 3, 1e-3f}, {1e29f, 1, 7}};
  for (const Vector3& half : sizes)
    for (int step = -720; step <= 720; ++step) {
      CollisionShape s;
      s.type = CollisionShape::Type::Box;
      s.center = {123.25f, -0.5f, -4711.125f};
      s.halfExtents = half;
      s.rotation = Quaternion::AngleAxis(step * 0.25f + 0.01f * (step % 7), Vector3::up());
      // A product of turns may leave negative zeros, and a turn may come negated.
      if (step % 3 == 0) s.rotation = {-0.0f, s.rotation.y, -0.0f, s.rotation.w};
      if (step % 5 == 0) s.rotation = {0, -s.rotation.y, 0, -s.rotation.w};
      const Bounds got = s.bounds(), want = reference(s);
      ASSERT_EQ(Bits(got), Bits(want)) << "half " << half.x << " step " << step;
    }
}

}  // namespace
