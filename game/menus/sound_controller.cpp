/*
 * Sets a scene's sound sources from the stored sound and music switches and plays effects on
 * request. In the menu, the toggles and Start go through SetSound and SetMusic, which keep mute,
 * stored value and button image in step. In a race, Start only reads the switches, and other
 * components trigger effects through the message table.
 */
#include "game/menus/sound_controller.hpp"

#include "engine/audio/audio_source.hpp"
#include "engine/core/scene_manager.hpp"
#include "engine/ui/image.hpp"
#include "game/core/preferences.hpp"

namespace game {

namespace {

void Mute(const engine::Ref<engine::AudioSource>& source, bool mute) {
  if (auto* s = source.get()) s->mute = mute;
}

}  // namespace

// Two names lead to NatiroSound; AnimationController sends "nitroSound", so that key has to stay.
const engine::MessageTable& SoundController::Messages() const {
  // The race's components ask for their effects by these names.
  static const engine::MessageTable table{
      {"CoinsCollect", &SoundController::CoinsCollect},       {"WonSound", &SoundController::WonSound},
      {"nitroSound", &SoundController::NatiroSound},          {"NatiroSound", &SoundController::NatiroSound},
      {"TimerCountSound", &SoundController::TimerCountSound}, {"StopTimerCount", &SoundController::StopTimerCount}};
  return table;
}

bool SoundController::SoundOn() { return Preferences::Instance().Sound() == 1; }

void SoundController::Start() {
  const Preferences& prefs = Preferences::Instance();
  if (engine::SceneManager::GetActiveSceneName() == kMenuScene) {
    // Going through the setters writes the setting back: a stored value other than 1 counts as off
    // and becomes 0.
    if (prefs.Sound() == 1) OnSound();
    else OffSound();
    if (prefs.Music() == 1) OnMusic();
    else OffMusic();
    return;
  }
  const bool soundOff = prefs.Sound() != 1;
  Mute(BtnGameSound, soundOff);
  // The result board plays its fanfare straight on the effects source: muted with the effects.
  Mute(GenGameSound, soundOff);
  // The race's background music follows the music switch like the menu's does.
  Mute(BgGameSound, prefs.Music() != 1);
  // Started even when muted; music that is already playing is not begun again.
  if (auto* music = BgGameSound.get(); music && !music->isPlaying()) music->Play();
}

void SoundController::CheckSound() {
  if (SoundOn()) OffSound();
  else OnSound();
}

void SoundController::CheckMusic() {
  if (Preferences::Instance().Music() == 1) OffMusic();
  else OnMusic();
}

void SoundController::SetSound(bool on) {
  Mute(BtnMenuSound, !on);
  Preferences::Instance().SetSound(on ? 1 : 0);
  if (auto* b = SoundBtn.get()) b->sprite = on ? sound_onSprite : sound_offSprite;
}

void SoundController::SetMusic(bool on) {
  Mute(BgMenuSound, !on);
  Preferences::Instance().SetMusic(on ? 1 : 0);
  if (auto* b = MusicBtn.get()) b->sprite = on ? music_onSprite : music_offSprite;
}

void SoundController::OnSound() { SetSound(true); }
void SoundController::OffSound() { SetSound(false); }

void SoundController::OnMusic() {
  SetMusic(true);
  if (auto* s = BgMenuSound.get()) s->Play();  // from the beginning
}

// Only mutes the source; it is OnMusic that rewinds.
void SoundController::OffMusic() { SetMusic(false); }

void SoundController::CoinsCollect() {
  // SetSound mutes the button source, not this one, so the check here is what keeps the effect
  // silent.
  if (!SoundOn()) return;
  if (auto* s = GenMenuSound.get()) s->PlayOneShot(coinsfx);
}

void SoundController::WonSound() {
  if (!SoundOn()) return;
  if (auto* s = GenGameSound.get()) s->PlayOneShot(Wonfx);
}

void SoundController::NatiroSound() {
  if (!SoundOn()) return;
  if (auto* s = GenGameSound.get()) s->PlayOneShot(Natirofx, kNitroVolume);
}

void SoundController::TimerCountSound() {
  if (!SoundOn()) return;
  if (auto* s = Timersfx.get()) s->Play();
}

// Has no SoundOn check, so a countdown that is already sounding can be stopped whatever the switch
// says.
void SoundController::StopTimerCount() {
  if (auto* s = Timersfx.get()) s->Stop();
}

}  // namespace game
