#pragma once

#include <vector>

#include "engine/audio/audio_clip.hpp"
#include "engine/audio/audio_output.hpp"
#include "engine/core/component.hpp"

namespace engine {

// A sound emitter on an object. `mute` silences it without stopping it (it keeps its place);
// `volume` is 0..1. Sounds run on unscaled time (a time scale of 0 does not stop music) and hold
// while AudioListener::pause is set. A source that is disabled, deactivated or destroyed stops.
class AudioSource : public Component {
 public:
  AudioClip clip;
  bool mute = false;
  float volume = 1;
  float pitch = 1;
  bool loop = false;
  bool playOnAwake = false;

  AudioSource() = default;
  // A copy (Instantiate) takes the settings, not what the original is playing.
  AudioSource(const AudioSource& o)
      : Component(o),
        clip(o.clip),
        mute(o.mute),
        volume(o.volume),
        pitch(o.pitch),
        loop(o.loop),
        playOnAwake(o.playOnAwake) {}

  // Starts `clip` from its beginning (restarts it when it plays).
  void Play();
  void Stop();
  void Pause();
  void UnPause();
  // Plays `clip` once over whatever this source plays, at volume × volumeScale; Stop ends it too.
  void PlayOneShot(const AudioClip& oneShot, float volumeScale = 1);
  // The main clip is playing (also while muted or globally paused; not after Pause or its end).
  bool isPlaying() const { return playing_; }
  // Seconds into the main clip.
  float time() const { return time_; }

  void Awake() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  friend class AudioSystem;
  struct Voice {
    AudioOutput::VoiceId id;
    AudioClip clip;
    float scale;
    float elapsed;
  };
  AudioOutput::VoiceParams ParamsFor(float scale, bool loopVoice, float start) const;

  bool playing_ = false;
  bool paused_ = false;
  float time_ = 0;
  AudioOutput::VoiceId mainVoice_ = 0;
  std::vector<Voice> oneShots_;
  // What the output last heard, so changes of mute/volume reach it once.
  float sentGain_ = -1;
  bool registered_ = false;
};

}  // namespace engine
