#pragma once

#include "engine/audio/audio_clip.hpp"
#include "engine/core/component.hpp"
#include "engine/core/ref.hpp"
#include "engine/ui/sprite.hpp"

namespace engine {
class AudioSource;
class Image;
}  // namespace engine

namespace game {

// The audio of a scene and the player's two switches, sound effects and music (1 on, 0 off, kept
// in the settings). The main menu applies both to its sources and shows them on its toggle
// buttons; a race mutes its button clicks and one-shot effects while sound is off and its
// background music while music is off. The one-shot effects play only while sound is on.
class SoundController : public engine::Component {
 public:
  static constexpr const char* kMenuScene = "MainMenu_horse";
  static constexpr float kNitroVolume = 0.8f;

  engine::Ref<engine::AudioSource> BgMenuSound;
  engine::Ref<engine::AudioSource> BtnMenuSound;
  engine::Ref<engine::AudioSource> GenMenuSound;
  engine::Ref<engine::AudioSource> BgGameSound;
  engine::Ref<engine::AudioSource> BtnGameSound;
  engine::Ref<engine::AudioSource> GenGameSound;
  engine::AudioClip coinsfx;
  engine::AudioClip Wonfx;
  engine::AudioClip Natirofx;
  engine::Ref<engine::AudioSource> Timersfx;
  engine::Ref<engine::Image> SoundBtn;
  engine::Ref<engine::Image> MusicBtn;
  engine::Sprite sound_offSprite = "sound_off";
  engine::Sprite sound_onSprite = "sound_on";
  engine::Sprite music_offSprite = "music_off";
  engine::Sprite music_onSprite = "music_on";

  void CheckSound();
  void CheckMusic();
  void OnSound();
  void OffSound();
  void OnMusic();
  void OffMusic();
  void CoinsCollect();
  void WonSound();
  void NatiroSound();
  void TimerCountSound();
  void StopTimerCount();

  void Start() override;
  const engine::MessageTable& Messages() const override;

 private:
  void SetSound(bool on);
  void SetMusic(bool on);
  static bool SoundOn();
};

}  // namespace game
