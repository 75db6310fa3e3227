/*
 * Runs one level from its instruction panel to its end panel. Start sets up the chosen level and
 * freezes time, HideInstruction lets it run, and then ObjectiveDone, the clock or LevelGoal leads
 * to OnLevelCheck. That sets decided_ once and schedules EndLevel, which sets ended_, saves the
 * progress and shows the result. A loss is kept in GameManager's GameStatus and not here, so
 * LevelGoal can set it before calling OnLevelCheck. The ways out to another scene go through
 * Leave.
 */
#include "game/levels/level_manager.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/audio/audio_listener.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/scene_manager.hpp"
#include "engine/core/time.hpp"
#include "engine/input/input.hpp"
#include "engine/platform/log.hpp"
#include "engine/ui/text.hpp"
#include "game/core/game_manager.hpp"
#include "game/core/preferences.hpp"
#include "game/levels/level_select.hpp"
#include "game/scenes/scene_list.hpp"

namespace game {

namespace {

constexpr engine::Color kClockRed = engine::Color::FromBytes(255, 90, 80);

void Show(const engine::Ref<engine::GameObject>& o, bool on) {
  if (o) o->SetActive(on);
}

}  // namespace

const engine::MessageTable& LevelManager::Messages() const {
  // Invoke, InvokeRepeating and CancelInvoke below name their methods by string; those strings
  // have to match the keys here.
  static const engine::MessageTable table{{"HideInstruction", &LevelManager::HideInstruction},
                                          {"PauseGame", &LevelManager::PauseGame},
                                          {"ResumeGame", &LevelManager::ResumeGame},
                                          {"RetryLevel", &LevelManager::RetryLevel},
                                          {"NextLevel", &LevelManager::NextLevel},
                                          {"MainMenu", &LevelManager::MainMenu},
                                          {"OnLevelCheck", &LevelManager::OnLevelCheck},
                                          {"ClockStep", &LevelManager::ClockStep},
                                          {"EndLevel", &LevelManager::EndLevel}};
  return table;
}

std::string LevelManager::ClockText(float seconds) {
  // A clock that went below zero on its last step reads 00:00.
  const int total = std::max(0, static_cast<int>(seconds));
  char text[16];
  // 125 seconds give 02:05. Fractions are cut off, and minutes wrap at 100 so the text keeps its
  // five characters.
  std::snprintf(text, sizeof text, "%02d:%02d", total / 60 % 100, total % 60);
  return text;
}

bool LevelManager::lost() const { return GameManager::Instance().GameStatus == std::optional<std::string>(kLost); }

void LevelManager::Start() {
  GameManager& gm = GameManager::Instance();
  // A loss left from the ride before would make lost() true: the clock would stand still and the
  // first check would end the level.
  gm.GameStatus.reset();
  if (Levels.empty()) {
    engine::LogError("the level scene has no levels");
    return;
  }
  if (gm.CurrentLevel < 1 || gm.CurrentLevel > static_cast<int32_t>(Levels.size())) {
    engine::LogError("level " + std::to_string(gm.CurrentLevel) + " does not exist; playing level 1");
    gm.CurrentLevel = 1;
  }
  Current = gm.CurrentLevel;
  const LevelData& level = Levels[static_cast<size_t>(Current - 1)];
  isTimerEnabled = level.isTimeBased;
  Show(Game_Elements.Timer, isTimerEnabled);
  if (PlayerMain && level.SpawnPoint) {
    const engine::Transform& at = level.SpawnPoint->transform();
    PlayerMain->transform().SetPositionAndRotation(at.position(), at.rotation());
  }
  // Hiding comes first and showing after it, so a content object shared by several levels stays
  // visible.
  for (const LevelData& other : Levels) Show(other.LevelObject, false);
  Show(level.LevelObject, true);
  Objectives = level.Objective;
  LevelTime = level.LevelTime;

  engine::AudioListener::SetPause(true);
  if (Game_Elements.InstructionText) Game_Elements.InstructionText->text = level.Instruction;
  Show(Game_Elements.Instruction_Panel, true);
  engine::Time::SetTimeScale(0);

  if (isTimerEnabled) {
    // The first step is taken at once, so a level of 60 seconds starts with 00:59 on the clock.
    ClockStep();
    InvokeRepeating("ClockStep", 1, 1);
  }
}

// The panel test matters: HideInstruction sets time and sound going, so Return must not reach it
// while the game is paused or over.
void LevelManager::Update() {
  // Return starts the level as the panel's Start button does.
  if (Game_Elements.Instruction_Panel && Game_Elements.Instruction_Panel->activeSelf() &&
      engine::Input::GetKeyDown(engine::KeyCode::Return))
    HideInstruction();
}

void LevelManager::HideInstruction() {
  engine::AudioListener::SetPause(false);
  engine::Time::SetTimeScale(1);
  Show(Game_Elements.Instruction_Panel, false);
}

// Once the level is decided the steps go on until EndLevel cancels them, but the time stands still
// and the countdown sound is turned off. With 2.5 seconds left the steps give 1.5, 0.5 and -0.5,
// and the last one loses the level.
void LevelManager::ClockStep() {
  const bool open = Objectives > 0;
  if (LevelTime >= 0 && !lost() && open && !decided_) LevelTime -= 1;
  if (auto* t = Game_Elements.Timer_txt.get()) t->text = ClockText(LevelTime);
  if (LevelTime > 0 && LevelTime <= kRedBelow) {
    if (auto* t = Game_Elements.Timer_txt.get()) t->color = kClockRed;
    Show(SFX_Elements.CoundDownSFX, !decided_);
  } else if (LevelTime <= 0 && !lost() && open && !decided_) {
    // A start value that is not a whole number of seconds steps past zero: it is lost all the same.
    GameManager::Instance().GameStatus = kLost;
    Show(SFX_Elements.CoundDownSFX, false);
    OnLevelCheck();
  }
}

void LevelManager::ObjectiveDone() {
  // Keeps late objectives from pushing the count below zero or checking a decided level again.
  if (decided_ || Objectives <= 0) return;
  --Objectives;
  OnLevelCheck();
}

void LevelManager::OnLevelCheck() {
  if (Objectives > 0 && !lost()) return;
  if (decided_) return;  // a level ends once
  decided_ = true;
  Show(SFX_Elements.Background_SFX, false);
  if (auto* fx = SFX_Elements.FXAudioSource.get()) {
    // Open objectives at this point mean a loss, as the first check lets them through only then.
    const engine::AudioClip& clip = Objectives > 0 ? SFX_Elements.LevelFailedSFX : SFX_Elements.LevelCompleteSFX;
    if (!clip.empty()) fx->PlayOneShot(clip);
  }
  // The end panel comes kEndDelay later; in between, decided() already holds and ended() does not,
  // so pausing still works.
  Invoke("EndLevel", kEndDelay);
}

void LevelManager::EndLevel() {
  if (ended_) return;
  ended_ = true;
  CancelInvoke("ClockStep");
  Show(SFX_Elements.CoundDownSFX, false);
  Show(Game_Elements.GameExit, false);
  if (lost()) {
    Show(Game_Elements.LevelFailed, true);
  } else {
    Preferences& prefs = Preferences::Instance();
    // Only winning the newest open level opens another: with Level() at 4, winning 4 saves 5,
    // while winning 2 again saves nothing. The last level has no successor to open.
    if (Current == prefs.Level() && Current < static_cast<int32_t>(Levels.size())) {
      prefs.SetLevel(prefs.Level() + 1);  // saved at once
    }
    Show(Current >= static_cast<int32_t>(Levels.size()) ? Game_Elements.FinalComplete : Game_Elements.LevelComplete,
         true);
  }
  if (uad) uad->SendMessage("ShowAd");
  engine::Time::SetTimeScale(0);
}

void LevelManager::PauseGame() {
  if (ended_) return;
  if (ads) ads->SendMessage("ShowInterstitial");
  engine::Time::SetTimeScale(0);
  engine::AudioListener::SetPause(true);
}

void LevelManager::ResumeGame() {
  // EndLevel has stopped the time; resuming must not start it again under the end panel.
  if (ended_) return;
  engine::Time::SetTimeScale(1);
  engine::AudioListener::SetPause(false);
}

// Every way out leaves the time running and the sound on: the next scene waits on neither.
void LevelManager::Leave(int sceneIndex, bool playLevel) {
  Show(Game_Elements.LoadingScreen, true);
  engine::Time::SetTimeScale(1);
  engine::AudioListener::SetPause(false);
  // The ride of a level is a training ride; nothing after it is.
  GameManager::Instance().isTrainingMode = false;
  // Retry and the level list load the same scene; this flag tells them apart.
  LevelSelect::LevelWanted() = playLevel;
  engine::SceneManager::LoadScene(sceneIndex);
}

void LevelManager::RetryLevel() { Leave(SceneIndex::Level, true); }

void LevelManager::NextLevel() {
  if (Current >= static_cast<int32_t>(Levels.size())) return;
  GameManager::Instance().CurrentLevel = Current + 1;
  Leave(SceneIndex::Level, true);
}

void LevelManager::MainMenu() { Leave(SceneIndex::Splash, false); }

void LevelManager::LevelList() { Leave(SceneIndex::Level, false); }

}  // namespace game
