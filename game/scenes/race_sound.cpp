/*
 * Equips an object with a sound controller and the sources it plays through: one on the object
 * itself for effects, and a child object for each sound that needs its own clip and loop setting.
 */
#include "game/scenes/race_sound.hpp"

#include "engine/audio/audio_source.hpp"
#include "engine/audio/sound_catalog.hpp"
#include "game/menus/sound_controller.hpp"

namespace game {

void AddRaceSound(engine::GameObject* sound) {
  auto* effects = sound->GetComponent<engine::AudioSource>();
  if (!effects) effects = sound->AddComponent<engine::AudioSource>();
  auto* controller = sound->AddComponent<SoundController>();
  // Each of these sounds has a source to itself, so the music's 0.6 volume leaves clicks and
  // ticking alone.
  auto source = [sound](const char* name, const char* clip, bool loop) {
    auto* s = engine::GameObject::Create(name, &sound->transform())->AddComponent<engine::AudioSource>();
    s->clip = engine::SoundCatalog::Clip(clip);
    s->loop = loop;
    return s;
  };
  controller->GenGameSound = effects;
  controller->BgGameSound = source("BgGameSound", "race_music", true);
  controller->BgGameSound->volume = 0.6f;  // under the hooves and the effects
  controller->BtnGameSound = source("BtnGameSound", "click", false);
  controller->Timersfx = source("Timersfx", "tick", true);
  // These two are bare clips, with no source of their own.
  controller->Wonfx = engine::SoundCatalog::Clip("fanfare");
  controller->Natirofx = engine::SoundCatalog::Clip("nitro");
}

}  // namespace game
