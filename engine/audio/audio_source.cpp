/*
 * Starts and stops the voices of one source and keeps its place in the clip. Play and PlayOneShot
 * register the source with the world's AudioSystem, whose Update then advances the times and ends
 * finished voices. A new voice id is requested from that system at each start. At most one of
 * playing_ and paused_ is true; Stop clears both and drops the one-shots.
 */
#include "engine/audio/audio_source.hpp"

#include <algorithm>
#include <cmath>

#include "engine/audio/audio_system.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/world.hpp"
#include "engine/platform/log.hpp"

namespace engine {

namespace {
// std::clamp would let a NaN through, since its comparisons are false, so NaN is turned into
// silence first.
float Clamp01(float v) { return std::isnan(v) ? 0.f : std::clamp(v, 0.f, 1.f); }
}  // namespace

AudioOutput::VoiceParams AudioSource::ParamsFor(float scale, bool loopVoice, float start) const {
  AudioOutput::VoiceParams p;
  float listener = 1;
  if (auto* sys = gameObject().world().FindSystem<AudioSystem>()) listener = sys->volume();
  // A volume of 0.5, a scale of 0.5 and a listener volume of 0.8 give 0.2. Clamping each factor
  // keeps a large scale from making up for a low volume.
  p.volume = mute ? 0.f : Clamp01(volume) * Clamp01(scale) * listener;
  p.pitch = pitch;
  p.loop = loopVoice;
  p.startTime = start;
  return p;
}

void AudioSource::Awake() {
  if (playOnAwake && !clip.empty()) Play();
}

void AudioSource::Play() {
  if (!isActiveAndEnabled()) {
    gameObject().world().log().Warning("Can not play a disabled audio source (" + gameObject().name() + ")");
    return;
  }
  if (clip.empty()) {
    gameObject().world().log().Warning("AudioSource on " + gameObject().name() + " has no clip to play");
    return;
  }
  auto& sys = gameObject().world().GetSystem<AudioSystem>();
  sys.Register(*this);
  if (mainVoice_ && (playing_ || paused_)) sys.output().StopVoice(mainVoice_);
  mainVoice_ = sys.NextVoiceId();
  playing_ = true;
  paused_ = false;
  time_ = 0;
  // Recorded so that the next Update does not resend a gain the output already has.
  sentGain_ = ParamsFor(1, loop, 0).volume;
  sys.output().StartVoice(mainVoice_, clip, ParamsFor(1, loop, 0));
}

void AudioSource::Stop() {
  auto* sys = gameObject().world().FindSystem<AudioSystem>();
  if (sys && (playing_ || paused_)) sys->output().StopVoice(mainVoice_);
  if (sys)
    for (auto& v : oneShots_) sys->output().StopVoice(v.id);
  oneShots_.clear();
  playing_ = false;
  paused_ = false;
  time_ = 0;
}

// AudioOutput has no pause for a single voice, so the voice is stopped and time_ kept for UnPause
// to start from. One-shots play on.
void AudioSource::Pause() {
  if (!playing_) return;
  if (auto* sys = gameObject().world().FindSystem<AudioSystem>()) sys->output().StopVoice(mainVoice_);
  playing_ = false;
  paused_ = true;
}

void AudioSource::UnPause() {
  if (!paused_) return;
  auto& sys = gameObject().world().GetSystem<AudioSystem>();
  mainVoice_ = sys.NextVoiceId();
  paused_ = false;
  playing_ = true;
  sys.output().StartVoice(mainVoice_, clip, ParamsFor(1, loop, time_));
}

void AudioSource::PlayOneShot(const AudioClip& oneShot, float volumeScale) {
  if (!isActiveAndEnabled()) {
    gameObject().world().log().Warning("Can not play a disabled audio source (" + gameObject().name() + ")");
    return;
  }
  if (oneShot.empty()) {
    gameObject().world().log().Warning("PlayOneShot on " + gameObject().name() + " was given no clip");
    return;
  }
  auto& sys = gameObject().world().GetSystem<AudioSystem>();
  sys.Register(*this);
  Voice v{sys.NextVoiceId(), oneShot, volumeScale, 0};
  sys.output().StartVoice(v.id, oneShot, ParamsFor(volumeScale, false, 0));
  oneShots_.push_back(std::move(v));
}

void AudioSource::OnDisable() { Stop(); }

void AudioSource::OnDestroy() {
  Stop();
  // The system holds plain pointers, so the source must leave its list before it is freed.
  if (auto* sys = gameObject().world().FindSystem<AudioSystem>()) sys->Unregister(*this);
}

}  // namespace engine
