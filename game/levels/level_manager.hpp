#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/audio/audio_clip.hpp"
#include "engine/core/component.hpp"
#include "engine/core/ref.hpp"
#include "game/levels/level_data.hpp"

namespace engine {
class AudioSource;
class GameObject;
class Text;
}  // namespace engine

namespace game {

// Runs the numbered levels of the level mode: the instruction panel (game time stands still until
// the player closes it), the optional countdown clock, the open objectives, and the complete,
// final and failed panels. The level's content lowers the open objectives and calls OnLevelCheck;
// a level ends once, two seconds after it was decided.
class LevelManager : public engine::Component {
 public:
  static constexpr float kEndDelay = 2;   // seconds between the decision and the end panel
  static constexpr float kRedBelow = 15;  // the clock turns red at 15 s and below
  static constexpr const char* kLost = "Loose";

  struct Dialogues {
    engine::Ref<engine::GameObject> LevelComplete, FinalComplete, LevelFailed, GameExit, Instruction_Panel,
        LoadingScreen, Timer;
    engine::Ref<engine::Text> Timer_txt, InstructionText;
  };
  struct Sounds {
    engine::Ref<engine::GameObject> Background_SFX;  // the background music
    engine::Ref<engine::AudioSource> FXAudioSource;  // one-shot sounds
    engine::AudioClip LevelCompleteSFX, LevelFailedSFX;
    engine::Ref<engine::GameObject> CoundDownSFX;  // the last seconds' ticking
  };

  engine::Ref<engine::GameObject> PlayerMain;
  Dialogues Game_Elements;
  Sounds SFX_Elements;
  std::vector<LevelData> Levels;  // level n is entry n - 1
  int32_t Current = 1;
  bool isTimerEnabled = false;
  float LevelTime = 0;
  int32_t Objectives = 0;
  engine::Ref<engine::GameObject> ads;  // receives "ShowInterstitial" on pause
  engine::Ref<engine::GameObject> uad;  // receives "ShowAd" at the level's end

  // The clock's text for a value: whole minutes and seconds, never below 00:00.
  static std::string ClockText(float seconds);

  void Start() override;
  void Update() override;
  const engine::MessageTable& Messages() const override;

  void HideInstruction();
  void PauseGame();
  void ResumeGame();
  void RetryLevel();
  void NextLevel();
  void MainMenu();
  // Back to the level selection.
  void LevelList();
  void OnLevelCheck();
  // The content completed one objective.
  void ObjectiveDone();

  // One step of the clock (every second of game time while the level runs).
  void ClockStep();
  void EndLevel();

  bool lost() const;
  bool decided() const { return decided_; }
  bool ended() const { return ended_; }

 private:
  void Leave(int sceneIndex, bool playLevel);
  bool decided_ = false;  // the level was won or lost; the end panel follows
  bool ended_ = false;    // the end panel is up
};

}  // namespace game
