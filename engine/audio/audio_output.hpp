#pragma once

#include <cstdint>

#include "engine/audio/audio_clip.hpp"

namespace engine {

// What plays the sounds. The engine decides what plays when (sources, one-shots, pause, the end of
// a clip); an output only mixes voices. The window implements it with SDL audio; headless worlds
// use NullAudioOutput. Calls come from the world's thread, once per frame at most per voice.
class AudioOutput {
 public:
  using VoiceId = uint64_t;

  struct VoiceParams {
    float volume = 1;  // final gain 0..1: source volume × one-shot scale × listener volume, 0 when muted
    float pitch = 1;
    bool loop = false;
    float startTime = 0;  // seconds into the clip
  };

  virtual ~AudioOutput() = default;
  virtual void StartVoice(VoiceId id, const AudioClip& clip, const VoiceParams& params) = 0;
  // Volume, mute or pitch changed while the voice plays.
  virtual void UpdateVoice(VoiceId id, const VoiceParams& params) = 0;
  virtual void StopVoice(VoiceId id) = 0;
  // The global pause (AudioListener::pause): every voice holds its place while paused.
  virtual void SetPaused(bool paused) = 0;
};

}  // namespace engine
