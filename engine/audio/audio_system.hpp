#pragma once

#include <memory>
#include <vector>

#include "engine/audio/audio_output.hpp"
#include "engine/core/system.hpp"

namespace engine {

class AudioSource;
class NullAudioOutput;

// Steps the audio sources of a world and drives its AudioOutput (a NullAudioOutput until the window
// installs its own with SetOutput).
class AudioSystem : public System {
 public:
  AudioSystem();
  ~AudioSystem() override;

  void SetOutput(std::shared_ptr<AudioOutput> output);
  AudioOutput& output() { return *output_; }
  // The headless output when no other was installed, else nullptr.
  NullAudioOutput* nullOutput();

  bool paused() const { return paused_; }
  void SetPaused(bool paused);
  float volume() const { return volume_; }
  void SetVolume(float v);

  void Update() override;
  void OnComponentDestroyed(Component& c) override;

  // For AudioSource.
  AudioOutput::VoiceId NextVoiceId() { return ++lastVoice_; }
  void Register(AudioSource& s);
  void Unregister(AudioSource& s);

 private:
  std::shared_ptr<AudioOutput> output_;
  std::vector<AudioSource*> sources_;
  AudioOutput::VoiceId lastVoice_ = 0;
  bool paused_ = false;
  float volume_ = 1;
};

}  // namespace engine
