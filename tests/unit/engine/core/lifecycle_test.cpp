/*
 * Follows objects and components from creation to destruction and checks which hooks run, when,
 * and in what order. Recorder components write their hooks into a journal, and the tests compare
 * that journal or count its entries after running a known number of frames. Awake and OnEnable
 * come at once when a component is added to an active object; Start and the updates need a frame,
 * and so does the removal of destroyed objects. The later tests cover cloning, component lookup,
 * searching by name, transforms and singletons, with Ref used to see whether an object is still
 * there.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/core/clone_map.hpp"
#include "engine/core/object_api.hpp"
#include "engine/core/singleton.hpp"
#include "engine/core/world.hpp"
#include "engine/platform/log.hpp"
#include "recorder.hpp"

using engine::GameObject;
using engine::Transform;
using engine::World;
using test::Recorder;

namespace {

// Gives the first position of an entry, or -1 if it is absent. Since -1 is below every real
// position, a comparison of two results means something only when the earlier entry is known to
// exist.
int IndexOf(const std::vector<std::string>& j, const std::string& s) {
  auto it = std::find(j.begin(), j.end(), s);
  return it == j.end() ? -1 : static_cast<int>(it - j.begin());
}

// Matches by substring, so "Fixed" drops "r.FixedUpdate". Fixed steps follow their own 0.02 s
// clock, and a frame of 1/60 s may or may not contain one.
std::vector<std::string> Without(const std::vector<std::string>& j, const std::string& hook) {
  std::vector<std::string> out;
  for (auto& s : j)
    if (s.find(hook) == std::string::npos) out.push_back(s);
  return out;
}

class LifecycleTest : public ::testing::Test {
 protected:
  std::vector<std::string> journal;  // outlives the world, whose objects write into it as they go
  World world{engine::WorldOptions::Quiet()};
};

TEST_F(LifecycleTest, AwakeEnableStartUpdateInOrderAndStartOnce) {
  auto* o = GameObject::Create("a");
  auto* r = o->AddComponent<Recorder>(&journal);
  EXPECT_EQ(journal, (std::vector<std::string>{"r.Awake", "r.OnEnable"}));
  world.RunFrames(3);
  EXPECT_EQ(r->Count("Start"), 1);
  EXPECT_EQ(r->Count("Update"), 3);
  // Start ran only once, so the first Update of three must come after it.
  EXPECT_LT(IndexOf(journal, "r.Start"), IndexOf(journal, "r.Update"));
  EXPECT_LT(IndexOf(journal, "r.Update"), IndexOf(journal, "r.LateUpdate"));
}

TEST_F(LifecycleTest, FixedUpdateRunsFiftyTimesASecondOfGameTime) {
  auto* r = GameObject::Create("a")->AddComponent<Recorder>(&journal);
  world.RunFrames(60);  // one simulated second
  // Sixty frames of 1/60 s make one second, which holds 50 steps of 0.02 s.
  EXPECT_EQ(r->Count("FixedUpdate"), 50);
  world.frameTime().SetTimeScale(0);
  world.RunFrames(60);
  EXPECT_EQ(r->Count("FixedUpdate"), 50) << "a stopped clock must not step physics";
}

TEST_F(LifecycleTest, InactiveObjectWakesOnlyWhenActivated) {
  auto* o = GameObject::Create("a");
  o->SetActive(false);
  auto* r = o->AddComponent<Recorder>(&journal);
  world.RunFrames(2);
  // Adding a component to an inactive object runs no hook, not even Awake.
  EXPECT_TRUE(journal.empty());
  o->SetActive(true);
  world.RunFrames(1);
  EXPECT_EQ(Without(journal, "Fixed"),
            (std::vector<std::string>{"r.Awake", "r.OnEnable", "r.Start", "r.Update", "r.LateUpdate"}));
  o->SetActive(false);
  EXPECT_EQ(journal.back(), "r.OnDisable");
  int updates = r->Count("Update");
  world.RunFrames(2);
  EXPECT_EQ(r->Count("Update"), updates);
}

TEST_F(LifecycleTest, ChildInheritsParentActivity) {
  auto* parent = GameObject::Create("p");
  auto* child = GameObject::Create("c", &parent->transform());
  auto* r = child->AddComponent<Recorder>(&journal, "c");
  world.RunFrame();
  parent->SetActive(false);
  EXPECT_FALSE(child->activeInHierarchy());
  // The child's own flag is untouched; it is inactive only through its parent, and so comes back
  // with it.
  EXPECT_TRUE(child->activeSelf());
  int updates = r->Count("Update");
  world.RunFrames(2);
  EXPECT_EQ(r->Count("Update"), updates);
  parent->SetActive(true);
  world.RunFrame();
  EXPECT_EQ(r->Count("Update"), updates + 1);
  // The first came when the component was added, the second when the parent was activated again.
  EXPECT_EQ(r->Count("OnEnable"), 2);
}

TEST_F(LifecycleTest, DisabledComponentDoesNotUpdateAndStartsWhenEnabled) {
  auto* o = GameObject::Create("a");
  auto* r = o->AddComponent<Recorder>(&journal);
  // Awake and OnEnable have already run by now, but Start is still due and has to wait until the
  // component is enabled.
  r->SetEnabled(false);
  world.RunFrames(2);
  EXPECT_EQ(r->Count("Start"), 0);
  EXPECT_EQ(r->Count("Update"), 0);
  r->SetEnabled(true);
  world.RunFrame();
  EXPECT_EQ(r->Count("Start"), 1);
  EXPECT_EQ(r->Count("Update"), 1);
}

TEST_F(LifecycleTest, ComponentsLeftWaitingDoNotHoldBackOthers) {
  // One component waits on an inactive object for the whole test; meanwhile others are added, or
  // moved from under an inactive parent to an active one, and each must start in its next frame.
  auto* off = GameObject::Create("off");
  off->SetActive(false);
  off->AddComponent<Recorder>(&journal, "waiting");
  auto* hidden = GameObject::Create("hidden");
  hidden->SetActive(false);
  auto* child = GameObject::Create("child", &hidden->transform());
  auto* moved = child->AddComponent<Recorder>(&journal, "moved");
  world.RunFrames(3);
  auto* late = GameObject::Create("late")->AddComponent<Recorder>(&journal, "late");
  world.RunFrame();
  EXPECT_EQ(late->Count("Start"), 1);
  EXPECT_EQ(moved->Count("Start"), 0);
  // The child itself was never deactivated, so leaving the hidden parent is enough to make it
  // active.
  child->transform().SetParent(nullptr);
  world.RunFrame();
  EXPECT_EQ(moved->Count("Start"), 1);
  EXPECT_EQ(moved->Count("Update"), 1);
  EXPECT_EQ(IndexOf(journal, "waiting.Awake"), -1);
}

TEST_F(LifecycleTest, DestroyTakesEffectAtEndOfFrameAndRefsTurnAbsent) {
  // Destroys its victim from inside Update and looks at it again right away, while the frame is
  // still running. It clears the pointer afterwards, so a later Update does not touch an object
  // that is gone.
  struct Killer : engine::Component {
    GameObject* victim = nullptr;
    bool seenAliveAfterDestroy = false;
    void Update() override {
      if (!victim) return;
      engine::Destroy(victim);
      seenAliveAfterDestroy = !victim->destroyed();
      victim = nullptr;
    }
  };
  auto* target = GameObject::Create("target");
  auto* child = GameObject::Create("child", &target->transform());
  auto* r = target->AddComponent<Recorder>(&journal);
  engine::Ref<Recorder> ref = r;
  engine::Ref<GameObject> childRef = child;
  auto* k = GameObject::Create("killer")->AddComponent<Killer>();
  world.RunFrame();
  k->victim = target;
  world.RunFrame();
  EXPECT_TRUE(k->seenAliveAfterDestroy) << "destroy must wait for the end of the frame";
  // A Ref tests false once its object is destroyed, so it can be asked where a plain pointer must
  // not be used any more.
  EXPECT_FALSE(ref);
  EXPECT_FALSE(childRef) << "children go with their parent";
  EXPECT_EQ(GameObject::Find("target"), nullptr);
  EXPECT_EQ(journal.back(), "r.OnDestroy");
}

TEST_F(LifecycleTest, DestroyedComponentsAndObjectsLeaveTheWorldInOneFrame) {
  // A few destroyed at once, and more than the world notes one by one.
  for (int count : {1, 3, 80}) {
    SCOPED_TRACE(count);
    // Objects created from here on belong to this inner world, though the fixture's world is still
    // alive. Each count thus starts from an empty one.
    World w{engine::WorldOptions::Quiet()};
    auto* keep = GameObject::Create("keep");
    auto* dropped = keep->AddComponent<Recorder>(&journal, "dropped");
    keep->AddComponent<Recorder>(&journal, "kept");
    for (int i = 0; i < 100; ++i) GameObject::Create("filler");
    std::vector<GameObject*> doomed;
    for (int i = 0; i < count; ++i) {
      doomed.push_back(GameObject::Create("doomed"));
      GameObject::Create("doomed child", &doomed.back()->transform());
    }
    w.RunFrame();
    // Counted after a frame and before the destroys, so the difference below comes from the
    // destroys alone.
    const size_t before = w.lifecycle().objects().size();
    const size_t components = keep->components().size();
    engine::Destroy(dropped);
    for (auto* o : doomed) engine::Destroy(o);
    w.RunFrame();
    // Each doomed object takes its child along: a count of 80 removes 160 objects.
    EXPECT_EQ(w.lifecycle().objects().size(), before - 2 * static_cast<size_t>(count));
    EXPECT_EQ(keep->components().size(), components - 1);
    // The list must hold no component that is merely marked as destroyed.
    for (auto& c : keep->components()) EXPECT_FALSE(c->destroyed());
    EXPECT_EQ(GameObject::Find("doomed"), nullptr);
    EXPECT_EQ(GameObject::Find("doomed child"), nullptr);
  }
}

TEST_F(LifecycleTest, DelayedDestroyWaitsForGameTime) {
  auto* o = GameObject::Create("a");
  engine::Ref<GameObject> ref = o;
  engine::Destroy(o, 1.0f);
  // 0.9 s is short of the delay of one second, and the 0.2 s below carry it past.
  world.RunFor(0.9);
  EXPECT_TRUE(ref);
  world.RunFor(0.2);
  EXPECT_FALSE(ref);
}

// An object destroyed before its delayed destroy comes due is freed meanwhile; the delayed destroy
// must not touch that memory, which a new object may occupy by then.
TEST_F(LifecycleTest, DelayedDestroyOfAnObjectThatIsAlreadyGoneTouchesNothing) {
  auto* early = GameObject::Create("early");
  engine::Destroy(early, 1.0f);
  // The second call has no delay, so the object goes at the end of the next frame while the first
  // request is still pending.
  engine::Destroy(early);
  world.RunFrame();
  std::vector<engine::Ref<GameObject>> later;
  for (int i = 0; i < 8; ++i) later.push_back(GameObject::Create("later"));
  // Passes the one-second mark of the pending request with the new objects in place.
  world.RunFor(1.5);
  for (auto& o : later) EXPECT_TRUE(o) << "an object made after the first one went was destroyed in its place";
}

TEST_F(LifecycleTest, InstantiateCopiesComponentsAndChildren) {
  auto* tmpl = GameObject::Create("Horse");
  tmpl->SetTag("OtherHorse");
  GameObject::Create("Rider", &tmpl->transform());
  tmpl->AddComponent<Recorder>(&journal, "h");
  // Drops the template's own hooks, so that what the journal holds afterwards comes from the copy.
  journal.clear();
  auto* copy = engine::Instantiate(*tmpl, {1, 2, 3}, engine::Quaternion::Euler(0, 90, 0));
  EXPECT_EQ(copy->name(), "Horse(Clone)");
  EXPECT_EQ(copy->tag(), "OtherHorse");
  EXPECT_EQ(copy->transform().position(), (engine::Vector3{1, 2, 3}));
  ASSERT_NE(copy->transform().Find("Rider"), nullptr);
  ASSERT_NE(copy->GetComponent<Recorder>(), nullptr);
  // The copy wakes inside Instantiate. Its Start is not in the list because no frame has run.
  EXPECT_EQ(journal, (std::vector<std::string>{"h.Awake", "h.OnEnable"}));
}

// Types for the lookup test: SubKind can be found as Kind too, while Sealed is final and can only
// be found as itself or as a base.
struct Kind : engine::Component {};
struct SubKind : Kind {};
struct Sealed final : engine::Component {};

// Found by the exact type first and by the type's bases too, in the order added, on copies as well,
// and never once it is being destroyed.
TEST_F(LifecycleTest, GetComponentFindsTheFirstOfATypeOrOfATypeDerivedFromIt) {
  auto* o = GameObject::Create("a");
  EXPECT_EQ(o->GetComponent<Sealed>(), nullptr);
  auto* sub = o->AddComponent<SubKind>();
  auto* kind = o->AddComponent<Kind>();
  auto* sealed1 = o->AddComponent<Sealed>();
  auto* sealed2 = o->AddComponent<Sealed>();
  EXPECT_EQ(o->GetComponent<Kind>(), sub) << "a derived component added first is the first Kind";
  EXPECT_EQ(o->GetComponent<SubKind>(), sub);
  EXPECT_EQ(o->GetComponent<Sealed>(), sealed1);
  EXPECT_EQ(o->GetComponent<engine::Component>(), sub);

  // The copy has to answer lookups by exact type and by base just as its template does.
  auto* copy = engine::Instantiate(*o);
  EXPECT_NE(copy->GetComponent<SubKind>(), nullptr);
  EXPECT_NE(copy->GetComponent<Sealed>(), nullptr);
  EXPECT_EQ(copy->GetComponent<Kind>(), copy->GetComponent<SubKind>());

  engine::Destroy(sub);
  engine::Destroy(sealed1);
  // No frame has run since Destroy, so both components are still waiting to be removed; lookup
  // must already skip them and go on to the next match.
  EXPECT_EQ(o->GetComponent<Kind>(), kind) << "a component being destroyed is not found";
  EXPECT_EQ(o->GetComponent<SubKind>(), nullptr);
  EXPECT_EQ(o->GetComponent<Sealed>(), sealed2);
  // The same answers must hold once the destroyed components have really been taken out.
  world.RunFrame();
  EXPECT_EQ(o->GetComponent<Kind>(), kind);
  EXPECT_EQ(o->GetComponent<Sealed>(), sealed2);
}

// Holds references of both kinds, Ref and plain pointer. The copy constructor takes them over as
// they are, so the copy first points at the template's parts; OnCloned then passes each one
// through the map. A reference left out there would go on pointing into the template.
struct Pointer : engine::Component {
  engine::Ref<test::Recorder> inside;
  engine::Ref<test::Recorder> outside;
  engine::Transform* part = nullptr;
  // Needs to be spelled out, because declaring the copy constructor removes the implicit default
  // one.
  Pointer() = default;
  Pointer(const Pointer&) = default;
  void OnCloned(const engine::CloneMap& map) override {
    map.Remap(inside);
    map.Remap(outside);
    map.Remap(part);
  }
};

TEST_F(LifecycleTest, InstantiateMovesReferencesIntoTheCopiedTree) {
  auto* tmpl = GameObject::Create("Row");
  auto* label = GameObject::Create("Label", &tmpl->transform());
  auto* elsewhere = GameObject::Create("Board")->AddComponent<Recorder>(&journal, "board");
  auto* p = tmpl->AddComponent<Pointer>();
  p->inside = label->AddComponent<Recorder>(&journal, "label");
  p->outside = elsewhere;
  p->part = &label->transform();
  auto* copy = engine::Instantiate(*tmpl)->GetComponent<Pointer>();
  ASSERT_NE(copy, nullptr);
  Transform* copiedLabel = copy->transform().Find("Label");
  ASSERT_NE(copiedLabel, nullptr);
  // The label was copied with the row, so the reference must now lead to the copied label's
  // Recorder, not the template's.
  EXPECT_EQ(copy->inside.get(), copiedLabel->gameObject().GetComponent<Recorder>());
  EXPECT_EQ(copy->part, copiedLabel);
  EXPECT_EQ(copy->outside.get(), elsewhere) << "references out of the tree stay";
  EXPECT_EQ(p->inside.get(), label->GetComponent<Recorder>()) << "the template is untouched";
}

TEST_F(LifecycleTest, FindByNameTagAndPath) {
  auto* canvas = GameObject::Create("Canvas");
  auto* panel = GameObject::Create("Panel", &canvas->transform());
  auto* title = GameObject::Create("Title", &panel->transform());
  title->SetTag("sound");
  EXPECT_EQ(GameObject::Find("Title"), title);
  // A path names the object from its root down, with slashes between the names.
  EXPECT_EQ(GameObject::Find("Canvas/Panel/Title"), title);
  EXPECT_EQ(GameObject::FindWithTag("sound"), title);
  EXPECT_EQ(canvas->transform().GetChild(0), &panel->transform());
  // An index past the last child gives null.
  EXPECT_EQ(canvas->transform().GetChild(1), nullptr);
  // Title is switched off only through its parent, and that is enough to hide it from Find.
  panel->SetActive(false);
  EXPECT_EQ(GameObject::Find("Title"), nullptr) << "inactive objects are not found";
}

TEST_F(LifecycleTest, WorldPositionFollowsParent) {
  auto* parent = GameObject::Create("p");
  parent->transform().SetPosition({10, 0, 0});
  parent->transform().SetRotation(engine::Quaternion::Euler(0, 90, 0));
  auto* child = GameObject::Create("c", &parent->transform());
  child->transform().SetLocalPosition({0, 0, 1});
  auto p = child->transform().position();
  // A quarter turn about y carries the child's local +z onto world +x, so it stands at 10 + 1 =
  // 11.
  EXPECT_NEAR(p.x, 11, 1e-5);
  EXPECT_NEAR(p.z, 0, 1e-5);
  child->transform().SetParent(nullptr);
  EXPECT_NEAR(child->transform().position().x, 11, 1e-5) << "world position stays when re-parented";
}

struct Manager : engine::Singleton<Manager> {};

TEST_F(LifecycleTest, SingletonIsFoundOrMadeAndAbsentAfterItIsDestroyed) {
  // No Manager exists yet, so asking for one makes an object with the component on it.
  Manager* m = Manager::Instance();
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->gameObject().name(), "(singleton) Manager");
  EXPECT_EQ(Manager::Instance(), m);
  engine::Destroy(&m->gameObject());
  world.RunFrame();
  // Once destroyed, the singleton is not made anew, unlike on the first call.
  EXPECT_EQ(Manager::Instance(), nullptr);
}

TEST_F(LifecycleTest, SingletonTakesAnExistingComponent) {
  auto* existing = GameObject::Create("GameControl")->AddComponent<Manager>();
  // An existing component is taken as the instance instead of a second one being made.
  EXPECT_EQ(Manager::Instance(), existing);
}

TEST_F(LifecycleTest, SingletonIsAbsentOnceTheApplicationHasQuit) {
  ASSERT_NE(Manager::Instance(), nullptr);
  world.RequestQuit();
  // The quit request is carried out by the frame, so the check comes after it.
  world.RunFrame();
  EXPECT_EQ(Manager::Instance(), nullptr) << "late callers during shutdown must not bring it back";
}

}  // namespace
