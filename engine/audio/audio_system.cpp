/*
 * Drives the registered sources and passes their voices to one output, with NullAudioOutput
 * standing in when none is given. Update moves each source's clock, wraps or ends clips, and sends
 * new voice parameters when the source's gain differs from sentGain_. The list holds unowned
 * pointers, so registered_ has to match membership in it.
 */
#include "engine/audio/audio_system.hpp"

#include <algorithm>
#include <cmath>

#include "engine/audio/audio_source.hpp"
#include "engine/audio/null_audio_output.hpp"
#include "engine/core/world.hpp"

namespace engine {

AudioSystem::AudioSystem() : output_(std::make_shared<NullAudioOutput>()) {}

// If a source outlives the system, the cleared flag makes a later Unregister return early.
AudioSystem::~AudioSystem() {
  for (AudioSource* s : sources_) s->registered_ = false;
}

void AudioSystem::SetOutput(std::shared_ptr<AudioOutput> output) {
  if (!output) output = std::make_shared<NullAudioOutput>();
  output_ = std::move(output);
  output_->SetPaused(paused_);
  // Whatever plays now continues on the new output from where it is.
  for (AudioSource* s : sources_) {
    // No real gain is negative, so -1 makes the next Update resend it.
    s->sentGain_ = -1;
    if (s->playing_ && !s->paused_) output_->StartVoice(s->mainVoice_, s->clip, s->ParamsFor(1, s->loop, s->time_));
    for (auto& v : s->oneShots_) output_->StartVoice(v.id, v.clip, s->ParamsFor(v.scale, false, v.elapsed));
  }
}

NullAudioOutput* AudioSystem::nullOutput() { return dynamic_cast<NullAudioOutput*>(output_.get()); }

void AudioSystem::SetPaused(bool paused) {
  if (paused_ == paused) return;
  paused_ = paused;
  output_->SetPaused(paused);
}

void AudioSystem::SetVolume(float v) { volume_ = std::clamp(std::isnan(v) ? 1.f : v, 0.f, 1.f); }

void AudioSystem::Register(AudioSource& s) {
  if (s.registered_) return;
  s.registered_ = true;
  sources_.push_back(&s);
}

void AudioSystem::Unregister(AudioSource& s) {
  if (!s.registered_) return;
  s.registered_ = false;
  std::erase(sources_, &s);
}

void AudioSystem::OnComponentDestroyed(Component& c) {
  if (auto* s = dynamic_cast<AudioSource*>(&c)) Unregister(*s);
}

void AudioSystem::Update() {
  // While paused the clocks stand still but the loop still runs, so a volume or mute change
  // reaches the output.
  float dt = paused_ ? 0.f : World::Current().frameTime().unscaledDeltaTime();
  for (size_t i = 0; i < sources_.size(); ++i) {
    AudioSource& s = *sources_[i];
    // One-shots share this gain test because their own scale stays fixed: their gain moves only
    // when this one does.
    float gain = s.ParamsFor(1, s.loop, 0).volume;
    bool gainChanged = gain != s.sentGain_;
    s.sentGain_ = gain;
    if (s.playing_ && !s.paused_) {
      s.time_ += dt * s.pitch;
      if (s.clip.length > 0 && s.time_ >= s.clip.length) {
        if (s.loop) {
          // Keeps the overshoot so that loops do not drift: 2.3 s in a 2 s clip becomes 0.3 s. The
          // length test above keeps zero out of fmod's divisor.
          s.time_ = std::fmod(s.time_, s.clip.length);
        } else {
          s.playing_ = false;
          s.time_ = 0;
          output_->StopVoice(s.mainVoice_);
        }
      }
      if (s.playing_ && gainChanged) output_->UpdateVoice(s.mainVoice_, s.ParamsFor(1, s.loop, s.time_));
    }
    for (auto it = s.oneShots_.begin(); it != s.oneShots_.end();) {
      it->elapsed += dt * s.pitch;
      if (it->elapsed >= it->clip.length) {
        output_->StopVoice(it->id);
        it = s.oneShots_.erase(it);
        continue;
      }
      if (gainChanged) output_->UpdateVoice(it->id, s.ParamsFor(it->scale, false, it->elapsed));
      ++it;
    }
  }
}

}  // namespace engine
