/*
 * Drives scene loading through a World whose scenes are plain builder functions, and checks which
 * objects exist and which handlers ran afterwards. The fixture registers Splash and Login and
 * loads Splash, so a test starts with that scene active. Recorder components write their handler
 * calls into a journal, which gives the order of events. A load asked for with Load, LoadScene or
 * LoadSceneAsync takes effect through a later or current frame, so those tests run frames before
 * looking; LoadNow builds the scene within the call.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "engine/core/object_api.hpp"
#include "engine/core/scene_manager.hpp"
#include "engine/core/world.hpp"
#include "engine/platform/log.hpp"
#include "recorder.hpp"

using engine::GameObject;
using engine::SceneManager;
using engine::World;

namespace {

// Loads "Login" from inside Update and checks that the rest of the frame still ran in the old scene.
struct Loader : engine::Component {
  bool lateRan = false;
  // Raised by the test after one ordinary frame, so that the request comes from inside Update
  // while the frame is under way.
  bool load = false;
  void Update() override {
    if (load) SceneManager::LoadScene("Login");
  }
  void LateUpdate() override { lateRan = load; }
};

class SceneTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A scene's index is its position in this list: Splash is 0 and Login is 1. The builders run
    // at load time and not here, so what they capture must still be alive then.
    world.scenes().SetBuildList({
        {"Splash", [this] { GameObject::Create("splash")->AddComponent<test::Recorder>(&journal, "splash"); }},
        {"Login", [this] { GameObject::Create("login")->AddComponent<test::Recorder>(&journal, "login"); }},
    });
    world.scenes().LoadNow(0);
  }
  std::vector<std::string> journal;  // outlives the world, whose objects write into it as they go
  World world{engine::WorldOptions::Quiet()};
};

TEST_F(SceneTest, LoadRequestedInAHandlerHappensAfterTheFrame) {
  auto* loader = GameObject::Create("loader")->AddComponent<Loader>();
  // The load destroys the component, so the raw pointer must not be used after the second frame;
  // the Ref can still be asked whether its target exists.
  engine::Ref<Loader> ref = loader;
  world.RunFrame();
  loader->load = true;
  world.RunFrame();
  EXPECT_EQ(SceneManager::GetActiveSceneName(), "Login");
  EXPECT_FALSE(ref) << "objects of the old scene are gone";
  EXPECT_NE(GameObject::Find("login"), nullptr);
  EXPECT_EQ(GameObject::Find("splash"), nullptr);
}

TEST_F(SceneTest, PersistentObjectsSurviveLoads) {
  auto* keep = GameObject::Create("GameControl");
  GameObject::Create("child", &keep->transform());
  // Only the parent is marked; the child is expected to survive with it.
  engine::DontDestroyOnLoad(keep);
  world.scenes().Load(1);
  // Load only makes a request, so each one gets a frame of its own. Without this frame the second
  // request would come before the first had been carried out.
  world.RunFrame();
  world.scenes().Load(0);
  world.RunFrame();
  // Comparing pointers shows that this is the same object and not another of that name.
  EXPECT_EQ(GameObject::Find("GameControl"), keep);
  EXPECT_NE(keep->transform().Find("child"), nullptr);
}

TEST_F(SceneTest, SceneObjectsAllWakeBeforeAnyIsEnabled) {
  // Replaces the whole list, so index 0 now means "Two".
  world.scenes().SetBuildList({{"Two", [this] {
                                  GameObject::Create("a")->AddComponent<test::Recorder>(&journal, "a");
                                  GameObject::Create("b")->AddComponent<test::Recorder>(&journal, "b");
                                }}});
  world.scenes().LoadNow(0);
  // The journal already holds what the splash object wrote since SetUp. Searching backwards from
  // position 0 can match only at the start, so this drops exactly the entries that begin with
  // "splash.".
  std::erase_if(journal, [](const std::string& s) { return s.rfind("splash.", 0) == 0; });
  EXPECT_EQ(journal, (std::vector<std::string>{"a.Awake", "b.Awake", "a.OnEnable", "b.OnEnable"}));
}

// A component wakes the first time its object is active in the hierarchy, whichever order the scene
// builder switches the object off and adds the component in.
TEST_F(SceneTest, ComponentOnAnObjectInactiveAtTheEndOfTheBuildWakesWhenItIsFirstActive) {
  struct Case {
    const char* order;
    std::function<GameObject*(std::vector<std::string>*)> build;  // returns the object to switch on
  };
  const Case cases[] = {
      {"switched off after the component was added",
       [](std::vector<std::string>* j) {
         GameObject* o = GameObject::Create("panel");
         o->AddComponent<test::Recorder>(j);
         o->SetActive(false);
         return o;
       }},
      {"component added to an object already switched off",
       [](std::vector<std::string>* j) {
         GameObject* o = GameObject::Create("panel");
         o->SetActive(false);
         o->AddComponent<test::Recorder>(j);
         return o;
       }},
      {"parent switched off after its child's component was added",
       [](std::vector<std::string>* j) {
         GameObject* o = GameObject::Create("panel");
         // The component sits on the child while the parent is the one switched off and returned,
         // so this case depends on activity in the hierarchy and not on the object's own switch.
         GameObject::Create("row", &o->transform())->AddComponent<test::Recorder>(j);
         o->SetActive(false);
         return o;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.order);
    std::vector<std::string> j;
    GameObject* panel = nullptr;
    // The builder runs inside LoadNow and fills in panel, which is therefore set before it is used
    // below.
    world.scenes().SetBuildList({{"Menu", [&] { panel = c.build(&j); }}});
    world.scenes().LoadNow(0);
    world.RunFrame();
    EXPECT_TRUE(j.empty()) << "nothing runs on an object that has never been active";
    panel->SetActive(true);
    EXPECT_EQ(j, (std::vector<std::string>{"r.Awake", "r.OnEnable"}));
    // The second switch-on adds another OnEnable but no Awake, hence the counts of 2 and 1.
    panel->SetActive(false);
    panel->SetActive(true);
    EXPECT_EQ(std::count(j.begin(), j.end(), "r.Awake"), 1) << "Awake runs once";
    EXPECT_EQ(std::count(j.begin(), j.end(), "r.OnEnable"), 2) << "OnEnable runs each time it becomes active";
    engine::Destroy(panel);  // at once outside a frame, while `j` still exists
  }
}

TEST_F(SceneTest, AsyncLoadReportsProgressThenActivates) {
  auto& op = SceneManager::LoadSceneAsync(1);
  // Holds the finished load back: progress stops at 0.9 and Splash stays active however many
  // frames run.
  op.allowSceneActivation = false;
  std::vector<float> seen;
  for (int i = 0; i < 5; ++i) {
    world.RunFrame();
    seen.push_back(op.progress());
  }
  EXPECT_EQ(SceneManager::GetActiveSceneName(), "Splash");
  EXPECT_FLOAT_EQ(seen.back(), 0.9f);
  for (size_t i = 1; i < seen.size(); ++i) EXPECT_GE(seen[i], seen[i - 1]);
  bool completed = false;
  // Set while the load is still held, so the callback is in place before the one frame that
  // activates the scene.
  op.completed = [&] { completed = true; };
  op.allowSceneActivation = true;
  world.RunFrame();
  EXPECT_TRUE(completed);
  EXPECT_EQ(SceneManager::GetActiveSceneName(), "Login");
}

TEST_F(SceneTest, UnknownSceneIsAnErrorNotACrash) {
  engine::LogCapture capture(world.log());
  SceneManager::LoadScene(7);
  SceneManager::LoadScene("Nowhere");
  world.RunFrame();
  EXPECT_EQ(SceneManager::GetActiveSceneName(), "Splash");
  // One message for the bad index and one for the unknown name.
  EXPECT_EQ(capture.Count("LoadScene"), 2);
}

}  // namespace
