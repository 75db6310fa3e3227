// The level controller on a small stand: three levels (the second with a 20 s clock), the panels
// as plain objects, an ads receiver that keeps what it was asked; and the selection's locks.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio_listener.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/object_api.hpp"
#include "engine/core/time.hpp"
#include "engine/core/world.hpp"
#include "engine/platform/log.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/text.hpp"
#include "game/core/game_manager.hpp"
#include "game/core/preferences.hpp"
#include "game/core/splash_loading.hpp"
#include "game/levels/level_manager.hpp"
#include "game/levels/level_select.hpp"

namespace {

using engine::GameObject;
using game::GameManager;
using game::LevelManager;
using game::Preferences;

// Keeps the ad requests it is sent.
struct AdsReceiver : engine::Component {
  std::vector<std::string> heard;
  void ShowAd() { heard.push_back("ShowAd"); }
  void ShowInterstitial() { heard.push_back("ShowInterstitial"); }
  // The controller is given only this object's GameObject, so its requests arrive by method name
  // through this table; a name missing here would not reach the list.
  const engine::MessageTable& Messages() const override {
    static const engine::MessageTable table{{"ShowAd", &AdsReceiver::ShowAd},
                                            {"ShowInterstitial", &AdsReceiver::ShowInterstitial}};
    return table;
  }
};

class LevelManagerTest : public ::testing::Test {
 protected:
  // The order of these members matters: the scope and the log capture refer to the world, and
  // being declared after it they are destroyed before it.
  engine::World world{engine::WorldOptions::Quiet()};
  engine::World::Scope scope{world};
  engine::LogCapture log{world.log()};
  LevelManager* m = nullptr;
  AdsReceiver* ads = nullptr;
  std::vector<std::string> loads;

  void SetUp() override {
    std::vector<engine::SceneEntry> list;
    // Each scene's builder only notes its name, so `loads` shows what was loaded and in which
    // order without building anything.
    for (const char* name : {"Splash", "Login", "Level", "MainMenu_horse", "Race"})
      list.push_back({name, [this, name] { loads.push_back(name); }});
    world.scenes().SetBuildList(list);
  }
  // Tests may end with time stopped and sound paused. Both are put back here, while the scope
  // member still makes this world the current one.
  void TearDown() override {
    engine::Time::SetTimeScale(1);
    engine::AudioListener::SetPause(false);
  }

  // Starts inactive, so a later Shown() is true only if the code under test switched the panel on.
  static GameObject* Panel(const char* name) {
    GameObject* o = GameObject::Create(name);
    o->SetActive(false);
    return o;
  }

  // Level 2 has a clock of `seconds`; every level has two objectives.
  void Build(int current, float seconds = 20) {
    // Levels are numbered from 1, while the Levels list starts at 0: level 1 is Levels[0].
    GameManager::Instance().CurrentLevel = current;
    GameObject* o = GameObject::Create("LevelManager");
    // Kept inactive while its fields are filled, so the component does not start with empty panels
    // and no levels. SetActive(true) at the end of Build releases it.
    o->SetActive(false);
    m = o->AddComponent<LevelManager>();
    auto& d = m->Game_Elements;
    d.LevelComplete = Panel("LevelComplete");
    d.FinalComplete = Panel("FinalComplete");
    d.LevelFailed = Panel("LevelFailed");
    d.GameExit = Panel("GameExit");
    d.Instruction_Panel = Panel("Instruction_Panel");
    d.LoadingScreen = Panel("LoadingScreen");
    d.Timer = Panel("Timer");
    d.Timer_txt = GameObject::Create("Timer_txt")->AddComponent<engine::Text>();
    d.InstructionText = GameObject::Create("InstructionText")->AddComponent<engine::Text>();
    m->SFX_Elements.CoundDownSFX = Panel("CoundDownSFX");
    m->SFX_Elements.Background_SFX = GameObject::Create("Background_SFX");
    ads = GameObject::Create("ads")->AddComponent<AdsReceiver>();
    // Both ad fields lead to the same receiver, so one list holds the requests in the order they
    // came.
    m->ads = &ads->gameObject();
    m->uad = &ads->gameObject();
    for (int i = 1; i <= 3; ++i) {
      game::LevelData level;
      level.LevelObject = Panel(("Level" + std::to_string(i)).c_str());
      level.Objective = 2;
      level.isTimeBased = i == 2;
      level.LevelTime = i == 2 ? seconds : 0;
      level.Instruction = "do level " + std::to_string(i);
      m->Levels.push_back(level);
    }
    // The controller starts within this call and the frame after it, so on return the instruction
    // is open, the time is stopped and a clock has made its first step.
    o->SetActive(true);
    world.RunFrame();
  }

  // An unset reference counts as not shown.
  bool Shown(const engine::Ref<GameObject>& o) const { return o && o->activeSelf(); }
  std::string Clock() const { return m->Game_Elements.Timer_txt->text; }
  // Closing the instruction sets the time scale back to 1; until then RunFor has no moving game
  // time to work with.
  void Play() {
    m->HideInstruction();
    world.RunFrame();
  }
  // Frames of real time, for moments with the game time stopped.
  void RunReal(double seconds) { world.RunFrames(static_cast<int>(seconds * 60)); }
};

TEST_F(LevelManagerTest, StartShowsTheInstructionWithTimeStoppedUntilItIsClosed) {
  Build(1);
  EXPECT_TRUE(Shown(m->Game_Elements.Instruction_Panel));
  EXPECT_EQ(m->Game_Elements.InstructionText->text, "do level 1");
  EXPECT_TRUE(Shown(m->Levels[0].LevelObject));
  EXPECT_FALSE(Shown(m->Game_Elements.Timer)) << "level 1 has no clock";
  // A stopped clock and paused sound belong to the open instruction; Play() below must undo both.
  EXPECT_EQ(engine::Time::timeScale(), 0);
  EXPECT_TRUE(engine::AudioListener::pause());
  Play();
  EXPECT_FALSE(Shown(m->Game_Elements.Instruction_Panel));
  EXPECT_EQ(engine::Time::timeScale(), 1);
  EXPECT_FALSE(engine::AudioListener::pause());
}

// Completing a level: which panel, and what the stored level becomes.
TEST_F(LevelManagerTest, CompletingUnlocksOnlyTheLevelReachedAndNotPastTheLast) {
  struct Case {
    int stored, current, storedAfter;
    bool final;
  };
  // Stored 5 while playing 2 stays 5, because replaying an earlier level must not lower the
  // progress. Stored 3 while playing 3 stays 3, because there is no fourth level to unlock, and
  // the final panel replaces the usual one.
  for (const Case c : {Case{1, 1, 2, false}, Case{5, 2, 5, false}, Case{2, 2, 3, false}, Case{3, 3, 3, true}}) {
    SCOPED_TRACE("stored " + std::to_string(c.stored) + ", playing " + std::to_string(c.current));
    Preferences::Instance().SetLevel(c.stored);
    Build(c.current);
    Play();
    m->ObjectiveDone();
    EXPECT_FALSE(Shown(m->Game_Elements.LevelComplete)) << "one objective of two is still open";
    m->ObjectiveDone();
    // The end panel comes about two seconds after the last objective: at 1.9 s neither panel may
    // show, at 2.1 s one must.
    world.RunFor(1.9);
    EXPECT_FALSE(Shown(m->Game_Elements.LevelComplete) || Shown(m->Game_Elements.FinalComplete));
    // Counted in frames, since the panel stops the game time as it appears.
    RunReal(0.2);
    EXPECT_EQ(Shown(m->Game_Elements.FinalComplete), c.final);
    EXPECT_EQ(Shown(m->Game_Elements.LevelComplete), !c.final);
    EXPECT_EQ(Preferences::Instance().Level(), c.storedAfter);
    EXPECT_EQ(engine::Time::timeScale(), 0);
    EXPECT_EQ(ads->heard, std::vector<std::string>{"ShowAd"});
    // The next case builds a new controller, so this one goes first, and the time its panel
    // stopped must run again.
    engine::Destroy(&m->gameObject());
    engine::Time::SetTimeScale(1);
    world.RunFrame();
  }
}

// The content may report the same completion more than once: the level still ends once, and
// unlocks one level.
TEST_F(LevelManagerTest, ARepeatedCheckEndsTheLevelOnce) {
  Preferences::Instance().SetLevel(1);
  Build(1);
  Play();
  // Reaches zero without ObjectiveDone, so the check called next is the first to see the level as
  // complete.
  m->Objectives = 0;
  m->OnLevelCheck();
  // One second falls inside the two-second delay, so the repeats arrive while the first ending is
  // still pending. If they counted, the stored level would pass 2 or a second ad would be asked
  // for.
  world.RunFor(1);
  m->OnLevelCheck();
  m->ObjectiveDone();
  RunReal(5);
  EXPECT_EQ(Preferences::Instance().Level(), 2);
  EXPECT_EQ(ads->heard.size(), 1u);
}

TEST_F(LevelManagerTest, TwentySecondClockShows19AtOnceTurnsRedAt15AndLosesAt0) {
  Build(2, 20);
  EXPECT_TRUE(Shown(m->Game_Elements.Timer));
  EXPECT_EQ(Clock(), "00:19") << "the first step runs at once";
  const engine::Color white = m->Game_Elements.Timer_txt->color;
  Play();
  // The waits end half a second between steps, so frame rounding cannot move a result. From 19,
  // three steps in 3.5 s give 16, the fourth at 4 s gives 15, and after 18.5 s the clock reads 1.
  world.RunFor(3.5);
  EXPECT_EQ(Clock(), "00:16");
  EXPECT_EQ(m->Game_Elements.Timer_txt->color, white);
  EXPECT_FALSE(Shown(m->SFX_Elements.CoundDownSFX));
  world.RunFor(1);
  EXPECT_EQ(Clock(), "00:15");
  EXPECT_NE(m->Game_Elements.Timer_txt->color, white);
  EXPECT_TRUE(Shown(m->SFX_Elements.CoundDownSFX));
  world.RunFor(14);
  EXPECT_EQ(Clock(), "00:01");
  EXPECT_FALSE(m->lost());
  world.RunFor(1);
  EXPECT_EQ(Clock(), "00:00");
  // The loss is set as soon as the clock reaches zero; the panel follows about two seconds later.
  EXPECT_TRUE(m->lost());
  EXPECT_EQ(GameManager::Instance().GameStatus, std::optional<std::string>("Loose"));
  EXPECT_FALSE(Shown(m->SFX_Elements.CoundDownSFX));
  EXPECT_FALSE(Shown(m->SFX_Elements.Background_SFX));
  RunReal(2.1);
  EXPECT_TRUE(Shown(m->Game_Elements.LevelFailed));
  EXPECT_FALSE(Shown(m->Game_Elements.LevelComplete));
  // The clock has stopped: it stays at zero however long the panel stands.
  engine::Time::SetTimeScale(1);
  // Time runs again here, so a clock still ticking would go below zero within these five seconds.
  world.RunFor(5);
  EXPECT_EQ(Clock(), "00:00");
  EXPECT_EQ(m->LevelTime, 0);
}

// A start value between whole seconds steps from 0.5 to -0.5: still lost, shown as 00:00, once.
TEST_F(LevelManagerTest, AClockBetweenWholeSecondsIsLostAtZeroAndEndsOnce) {
  // Equal to the level played, so a loss wrongly taken for a win would show as 3.
  Preferences::Instance().SetLevel(2);
  Build(2, 20.5f);
  EXPECT_EQ(Clock(), "00:19");
  Play();
  // The immediate first step turns 20.5 into 19.5, shown as 00:19. Nineteen more steps leave 0.5,
  // which is above zero and so not yet lost; the next one gives -0.5.
  world.RunFor(19.5);
  EXPECT_FALSE(m->lost());
  world.RunFor(1);
  EXPECT_TRUE(m->lost());
  EXPECT_EQ(Clock(), "00:00");
  // A completion check after the loss must neither turn it into a win nor start a second ending.
  m->OnLevelCheck();
  RunReal(4);
  EXPECT_TRUE(Shown(m->Game_Elements.LevelFailed));
  EXPECT_EQ(ads->heard.size(), 1u);
  EXPECT_EQ(Preferences::Instance().Level(), 2) << "a lost level unlocks nothing";
}

TEST_F(LevelManagerTest, PauseStopsTheClockAndAsksForTheInterstitialResumeGoesOn) {
  Build(2, 20);
  Play();
  world.RunFor(2.5);
  EXPECT_EQ(Clock(), "00:17");
  m->PauseGame();
  // A pause asks for ShowInterstitial, while the end of a level asks for ShowAd.
  EXPECT_EQ(ads->heard, std::vector<std::string>{"ShowInterstitial"});
  EXPECT_EQ(engine::Time::timeScale(), 0);
  EXPECT_TRUE(engine::AudioListener::pause());
  // Ten seconds of frames would take the clock to 00:07 if it ran on real time.
  RunReal(10);
  EXPECT_EQ(Clock(), "00:17");
  m->ResumeGame();
  EXPECT_EQ(engine::Time::timeScale(), 1);
  EXPECT_FALSE(engine::AudioListener::pause());
  // The pause added no game time, so this is 3.5 s after Play(): three steps down from 19 give 16.
  world.RunFor(1);
  EXPECT_EQ(Clock(), "00:16");
}

// Every way out of a level leaves the time running and the sound on, and says whether the level
// scene that comes next plays a level.
TEST_F(LevelManagerTest, LeavingFromAStoppedPanelRestoresTimeAndSound) {
  // `playsLevel` is the flag the level scene finds when it loads: true to start a level, false to
  // show the selection. Only "next" moves the current level, from 1 to 2.
  struct Case {
    const char* what;
    const char* message;  // the panel button's operation, by name
    const char* scene;
    bool playsLevel;
    int levelAfter;
  };
  const Case cases[] = {{"main menu", "MainMenu", "Splash", false, 1},
                        {"retry", "RetryLevel", "Level", true, 1},
                        {"next", "NextLevel", "Level", true, 2},
                        {"level list", nullptr, "Level", false, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    loads.clear();
    Build(1);
    Play();
    m->Objectives = 0;
    m->OnLevelCheck();
    RunReal(2.1);
    ASSERT_EQ(engine::Time::timeScale(), 0);
    // Paused by hand, so the check below proves that leaving turns the sound on, whatever the end
    // panel did to it.
    engine::AudioListener::SetPause(true);
    if (c.message) {
      // Goes by name as the panel's button does, so a wrong or missing entry in the controller's
      // message table fails here.
      m->gameObject().SendMessage(c.message);
    } else {
      m->LevelList();
    }
    // Checked before another frame runs: the loading screen, the time and the sound must be right
    // as soon as the call returns.
    EXPECT_TRUE(Shown(m->Game_Elements.LoadingScreen));
    EXPECT_EQ(engine::Time::timeScale(), 1);
    EXPECT_FALSE(engine::AudioListener::pause());
    world.RunFrame();
    EXPECT_EQ(loads, std::vector<std::string>{c.scene});
    EXPECT_EQ(game::LevelSelect::LevelWanted(), c.playsLevel);
    EXPECT_EQ(GameManager::Instance().CurrentLevel, c.levelAfter);
  }
}

TEST_F(LevelManagerTest, NextOnTheLastLevelDoesNothing) {
  Build(3);
  // Level 3 is the last of the three that Build makes. The frame after the call gives a wrongly
  // requested load the chance to show up in `loads`.
  m->NextLevel();
  world.RunFrame();
  EXPECT_TRUE(loads.empty());
}

// The splash after a level: it waits on real time, so a stopped game clock does not hold it.
TEST_F(LevelManagerTest, TheSplashWaitsOnRealTime) {
  engine::Time::SetTimeScale(0);
  GameObject::Create("SplashLoading")->AddComponent<game::SplashLoading>();
  // Half a second more than the splash waits, as a margin for frame steps.
  RunReal(game::SplashLoading::kWaitSeconds + 0.5);
  EXPECT_EQ(loads, std::vector<std::string>{"Login"});
}

TEST_F(LevelManagerTest, SelectionLocksTheLevelsNotYetReached) {
  struct Case {
    int stored;
    bool locked;
    // Entry i belongs to level i + 1, so a stored level of 3 frees the first three buttons. With
    // Locked off, all four stay usable even at stored level 1.
    std::vector<bool> usable;
  };
  for (const Case& c : {Case{1, true, {true, false, false, false}}, Case{3, true, {true, true, true, false}},
                        Case{1, false, {true, true, true, true}}}) {
    Preferences::Instance().SetLevel(c.stored);
    GameObject* o = GameObject::Create("LevelSelect");
    // Inactive until Locked and the buttons are set, since the locks are applied when the
    // component starts.
    o->SetActive(false);
    auto* select = o->AddComponent<game::LevelSelect>();
    select->Locked = c.locked;
    for (int i = 0; i < 4; ++i) select->LevelButtons.push_back(GameObject::Create("b")->AddComponent<engine::Button>());
    o->SetActive(true);
    world.RunFrame();
    std::vector<bool> usable;
    for (auto& b : select->LevelButtons) usable.push_back(b->interactable);
    EXPECT_EQ(usable, c.usable) << "stored level " << c.stored;
    // Removed so that the next case does not run beside an earlier selection.
    engine::Destroy(o);
  }
}

TEST_F(LevelManagerTest, PlayLevelLoadsTheLevelSceneInTheBackgroundWithItsBar) {
  GameObject* o = GameObject::Create("LevelSelect");
  auto* select = o->AddComponent<game::LevelSelect>();
  select->Load_Screen = Panel("Load_Screen");
  world.RunFrame();
  select->PlayLevel(3);
  EXPECT_EQ(GameManager::Instance().CurrentLevel, 3);
  EXPECT_TRUE(Shown(select->Load_Screen));
  EXPECT_TRUE(game::LevelSelect::LevelWanted());
  // The load runs in the background, so it gets several frames to finish; the single entry shows
  // the scene was built once.
  world.RunFrames(5);
  EXPECT_EQ(loads, std::vector<std::string>{"Level"});
}

}  // namespace
