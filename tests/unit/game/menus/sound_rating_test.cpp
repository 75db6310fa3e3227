// The sound and music switches in the menu and the race scene (and after a restart), the settings
// fly-out's chained moves, and the rating prompt.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/audio/audio_source.hpp"
#include "engine/audio/audio_system.hpp"
#include "engine/audio/null_audio_output.hpp"
#include "engine/core/application.hpp"
#include "engine/core/transform.hpp"
#include "engine/core/world.hpp"
#include "engine/platform/settings_store.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/text.hpp"
#include "engine/ui/ui_driver.hpp"
#include "game/core/preferences.hpp"
#include "game/menus/rate_us.hpp"
#include "game/menus/setting_script.hpp"
#include "game/menus/sound_controller.hpp"
#include "game/scenes/main_menu_scene.hpp"
#include "game/scenes/race_scene.hpp"
#include "tests/support/temp_dir.hpp"

namespace {

using game::Preferences;
using game::RateUs;
using game::SoundController;

engine::WorldOptions Quiet(std::string folder = {}) {
  engine::WorldOptions o;
  o.logToStderr = false;
  o.settingsFolder = std::move(folder);
  return o;
}

// A client run on a profile folder, with the shipped menu and race scenes (not connected).
struct ClientRun {
  engine::World world;
  explicit ClientRun(const std::string& folder) : world(Quiet(folder)) {
    world.scenes().SetBuildList({{"Splash", {}},
                                 {"Login", {}},
                                 {"Level", {}},
                                 {"MainMenu_horse", game::BuildMainMenuScene},
                                 {"Race", game::BuildRaceScene}});
  }
  void Load(int index) {
    world.scenes().LoadNow(index);
    world.RunFrames(3);
  }
  engine::NullAudioOutput& output() { return *world.GetSystem<engine::AudioSystem>().nullOutput(); }
  // Whether a voice of `clip` plays now, and is heard.
  bool Playing(const std::string& clip) {
    for (const auto& [id, v] : output().voices())
      if (v.clip == clip) return true;
    return false;
  }
  bool Heard(const std::string& clip) {
    for (const auto& [id, v] : output().voices())
      if (v.clip == clip && v.params.volume > 0) return true;
    return false;
  }
  SoundController* Sound() {
    engine::World::Scope scope(world);
    auto* o = engine::GameObject::FindWithTag("sound");
    return o ? o->GetComponent<SoundController>() : nullptr;
  }
};

TEST(SoundSwitches, KeptAcrossARestartAndAppliedInEachScene) {
  test_support::TempDir dir("sound-switches");
  {
    ClientRun run(dir.Path().string());
    run.Load(3);
    EXPECT_TRUE(run.Heard("menu_music"));
    ASSERT_NE(run.Sound(), nullptr);
    run.Sound()->CheckMusic();
    run.world.RunFrame();
    EXPECT_TRUE(run.Playing("menu_music"));
    EXPECT_FALSE(run.Heard("menu_music"));
    run.Sound()->CheckSound();
    engine::World::Scope scope(run.world);
    EXPECT_EQ(run.Sound()->MusicBtn->sprite.name, "music_off");
    EXPECT_EQ(run.Sound()->SoundBtn->sprite.name, "sound_off");
  }
  {
    ClientRun run(dir.Path().string());  // a restart on the same profile
    run.Load(3);
    EXPECT_FALSE(run.Heard("menu_music"));
    {
      engine::World::Scope scope(run.world);
      EXPECT_EQ(Preferences::Instance().Music(), 0);
      EXPECT_EQ(Preferences::Instance().Sound(), 0);
      EXPECT_TRUE(run.Sound()->BtnMenuSound->mute);
    }
    // Music on again starts the tune from its beginning, and is heard.
    run.world.RunFor(2);
    run.Sound()->CheckMusic();
    run.world.RunFrame();
    EXPECT_TRUE(run.Heard("menu_music"));
    engine::World::Scope scope(run.world);
    EXPECT_LT(run.Sound()->BgMenuSound->time(), 0.5f);
  }
}

// In a race the switches act on the race's own sources: sound off mutes the clicks and effects,
// music off the background music.
TEST(SoundSwitches, RaceSceneFollowsBothSwitches) {
  struct Case {
    int32_t sound, music;
    bool musicHeard;
    bool effectsMuted;
  } cases[] = {{1, 1, true, false}, {0, 1, true, true}, {1, 0, false, false}, {0, 0, false, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.sound) + std::to_string(c.music));
    ClientRun run("");
    {
      engine::World::Scope scope(run.world);
      Preferences::Instance().SetSound(c.sound);
      Preferences::Instance().SetMusic(c.music);
    }
    run.Load(4);
    SoundController* sound = run.Sound();
    ASSERT_NE(sound, nullptr);
    EXPECT_TRUE(run.Playing("race_music"));
    EXPECT_EQ(run.Heard("race_music"), c.musicHeard);
    engine::World::Scope scope(run.world);
    EXPECT_EQ(sound->BtnGameSound->mute, c.effectsMuted);
    EXPECT_EQ(sound->GenGameSound->mute, c.effectsMuted);
    // The time trial's last seconds tick only with sound on; the stop works either way.
    sound->gameObject().SendMessage("TimerCountSound");
    EXPECT_EQ(sound->Timersfx->isPlaying(), c.sound == 1);
    sound->gameObject().SendMessage("StopTimerCount");
    EXPECT_FALSE(sound->Timersfx->isPlaying());
  }
}

// Opening slides the sound button out, then the music button; closing brings the music button
// back, then the sound button, and hides everything.
TEST(SettingsFlyOut, ChainedMoves) {
  engine::World world(Quiet());
  engine::World::Scope scope(world);
  auto* flyOut = engine::GameObject::Create("SettingObj");
  auto* script = flyOut->AddComponent<game::settingScript>();
  auto at = [&](const char* name, engine::Vector3 p) {
    auto* o = engine::GameObject::Create(name, &flyOut->transform());
    o->transform().SetPosition(p);
    return o;
  };
  script->OffBTnPosi = at("Off", {0, 0, 0});
  script->soundBtnPosi = at("SoundPos", {200, 0, 0});
  script->musicBtnPosi = at("MusicPos", {400, 0, 0});
  auto* sound = at("SoundBtn", {0, 0, 0});
  auto* music = at("MusicBtn", {0, 0, 0});
  sound->SetActive(false);
  music->SetActive(false);
  script->SoundBtn = sound;
  script->MusicBtn = music;

  script->OnSetting();
  EXPECT_TRUE(sound->activeSelf());
  EXPECT_FALSE(music->activeSelf());
  world.RunFor(0.1f);
  EXPECT_GT(sound->transform().position().x, 0);
  EXPECT_FALSE(music->activeSelf()) << "the music button waits for the sound button";
  world.RunFor(0.12f);
  EXPECT_EQ(sound->transform().position().x, 200);
  EXPECT_TRUE(music->activeSelf());
  world.RunFor(0.25f);
  EXPECT_EQ(music->transform().position().x, 400);

  script->OffSetting();
  world.RunFor(0.22f);
  EXPECT_EQ(music->transform().position().x, 200);
  EXPECT_FALSE(music->activeSelf());
  EXPECT_TRUE(flyOut->activeSelf());
  world.RunFor(0.25f);
  EXPECT_EQ(sound->transform().position().x, 0);
  EXPECT_FALSE(sound->activeSelf());
  EXPECT_FALSE(flyOut->activeSelf());

  // Closed again while it is still opening: the opening's remaining step must not bring the
  // music button back out, and the fly-out still ends hidden.
  flyOut->SetActive(true);
  script->OnSetting();
  world.RunFor(0.1f);
  script->OffSetting();
  world.RunFor(0.6f);
  EXPECT_FALSE(music->activeSelf());
  EXPECT_FALSE(sound->activeSelf());
  EXPECT_FALSE(flyOut->activeSelf());
}

// A popup of five stars, a face, the two cancel buttons and submit, in the shape the scene gives it.
class RatingTest : public ::testing::Test {
 protected:
  engine::World world{Quiet()};
  engine::World::Scope scope{world};
  RateUs* rate = nullptr;

  void SetUp() override {
    auto* holder = engine::GameObject::Create("RateUs");
    auto* popup = engine::GameObject::Create("RateusObj", &holder->transform());
    auto* box = engine::GameObject::Create("Box", &popup->transform());
    for (int i = 0; i < 5; ++i) engine::GameObject::Create("Star", &box->transform())->AddComponent<engine::Image>();
    rate = holder->AddComponent<RateUs>();
    rate->RateusObj = popup;
    rate->MyGameLink = "https://store.example/gallopra";
    rate->FeedbackEmail = "feedback@gallopra.example";
    rate->SubmitBtnObj = engine::GameObject::Create("Submit", &box->transform());
    rate->Cancel_Center = engine::GameObject::Create("CancelCenter", &box->transform());
    rate->Cancel_Left = engine::GameObject::Create("CancelLeft", &box->transform());
    rate->Emoji = engine::GameObject::Create("Emoji", &box->transform())->AddComponent<engine::Image>();
    rate->InfoText = engine::GameObject::Create("Info", &box->transform())->AddComponent<engine::Text>();
    popup->SetActive(false);
    engine::Application::ClearOpenedURLs();
  }
  bool Shown() { return rate->RateusObj->activeSelf(); }
  // Asks for the prompt `count` times; returns the requests (1-based) on which it showed.
  std::vector<int> Ask(int count, int first = 1) {
    std::vector<int> shown;
    for (int i = 0; i < count; ++i) {
      rate->RateusObj->SetActive(false);
      rate->gameObject().SendMessage("RatePopup");
      if (Shown()) shown.push_back(first + i);
    }
    return shown;
  }
  int FilledStars() {
    int n = 0;
    engine::Transform* row = rate->RateusObj->transform().GetChild(0);
    for (int i = 0; i < 5; ++i)
      n += row->GetChild(i)->gameObject().GetComponent<engine::Image>()->sprite.name == "star";
    return n;
  }
};

TEST_F(RatingTest, ShownOnTheFirstRequestAndEveryThirdAfter) {
  EXPECT_EQ(Ask(7), (std::vector<int>{1, 4, 7}));
  EXPECT_EQ(world.settings().GetInt("Rateus"), 7);
}

TEST_F(RatingTest, StarsFacesAndTexts) {
  Ask(1);
  EXPECT_FALSE(rate->Emoji->gameObject().activeSelf());
  EXPECT_TRUE(rate->Cancel_Center->activeSelf());
  EXPECT_FALSE(rate->SubmitBtnObj->activeSelf());
  struct Case {
    int stars;
    const char* text;
  } cases[] = {{3, RateUs::kLowText}, {4, RateUs::kHighText}, {1, RateUs::kLowText}, {5, RateUs::kHighText}};
  for (const auto& c : cases) {
    rate->Rate(c.stars);
    EXPECT_EQ(FilledStars(), c.stars);
    EXPECT_EQ(rate->InfoText->text, c.text);
    EXPECT_EQ(rate->isThreeStar, c.stars > 3);
    EXPECT_TRUE(rate->Emoji->gameObject().activeSelf());
    EXPECT_FALSE(rate->Cancel_Center->activeSelf());
    EXPECT_TRUE(rate->Cancel_Left->activeSelf());
    EXPECT_TRUE(rate->SubmitBtnObj->activeSelf());
  }
  EXPECT_EQ(std::string(RateUs::kLowText), "TELL US HOW TO GET FIVE STARS FROM YOU ?");
}

TEST_F(RatingTest, FiveStarsLeadToTheStoreOnceAndForAll) {
  Ask(1);
  rate->RateFive();
  rate->SubmitBtn();
  EXPECT_FALSE(Shown());
  EXPECT_EQ(engine::Application::openedURLs(), std::vector<std::string>{"https://store.example/gallopra"});
  EXPECT_EQ(world.settings().GetInt("RateusDone"), 1);
  EXPECT_TRUE(Ask(9, 2).empty());
}

// Without a store page nobody was sent anywhere: the prompt stays on for its next turn.
TEST_F(RatingTest, FiveStarsWithoutAStorePageAreNotDone) {
  rate->MyGameLink.clear();
  Ask(1);
  rate->RateFive();
  rate->SubmitBtn();
  EXPECT_FALSE(Shown());
  EXPECT_EQ(world.settings().GetInt("RateusDone"), 0);
  EXPECT_EQ(Ask(3, 2), std::vector<int>{4});
}

TEST_F(RatingTest, LowRatingsOpenTheFeedbackMailAndComeBack) {
  Ask(1);
  rate->RateTwo();
  rate->SubmitBtn();
  EXPECT_EQ(engine::Application::openedURLs(),
            std::vector<std::string>{"mailto:feedback@gallopra.example?subject=Gallopra%20&body="});
  EXPECT_EQ(Ask(3, 2), std::vector<int>{4});
  rate->CancelBtn();
  EXPECT_FALSE(Shown());
  EXPECT_EQ(Ask(3, 5), std::vector<int>{7});
}

}  // namespace
